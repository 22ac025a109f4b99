#include "jvm/jvm_file.h"

#include "base/paths.h"

namespace tw {

void JvmFile::resolve(String& text, char /*delimiter*/, uint32_t start, uint32_t& end) {
  const String name = text.substr(start + 1, end - start - 1);
  String value = descriptor_.value(name, 0);
  // A home given as a drive root ("C:\") must not double the separator
  // that a launch script writes after @JVM_HOME@.
  const char last = value.empty() ? '\0' : value[value.length() - 1];
  if (name == kJvmHomeTag && (last == '\\' || last == kPathSeparator)) {
    value.erase(value.length() - 1);
  }
  // The home and the matched-JVM file are paths of the machine: data that
  // no later pass reads tokens in.
  if (name == kJvmHomeTag || name == kJvmFileTag) value = literalPath(value);
  replaceToken(text, start, end, value, end);
}

}  // namespace tw
