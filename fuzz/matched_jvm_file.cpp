// The matched-JVM file written from a fuzzed descriptor and home, then read
// back as LAUNCH reads it. The input is the descriptor's text, a zero byte
// and the home. The file must load, and hold every tag with its values as
// written, JVM_HOME, JVM_FILE and JVM_TEMP included.
#include "jvm/matched_jvm_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/exceptions.h"
#include "fuzz_support.h"
#include "jvm/jvm_file.h"
#include "tags/tag_file.h"

using namespace tw;

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find('\0');
  TagFile descriptor;
  if (!fuzzing::parseTagText(descriptor, bytes.substr(0, cut), "fuzz")) return 0;
  // A home is one line: a JVM search never finds one with a line break.
  std::string home = cut == std::string::npos ? std::string() : bytes.substr(cut + 1);
  for (char& c : home) {
    if (c == '\n' || c == '\r' || c == '\0') c = '_';
  }
  static const String path(
      ("/tmp/tw_fuzz_matched_" + std::to_string(reinterpret_cast<uintptr_t>(&descriptor)) + ".jvm")
          .c_str());
  writeMatchedJvmFile(descriptor, String(home), path, size % 2 == 0);

  TagFile back;
  try {
    back.load(path);
  } catch (const LauncherException&) {
    std::abort();
  }
  check(back.value(kJvmHomeTag) == String(home));
  check(back.value(kJvmFileTag) == path);
  check(back.boolValue("JVM_TEMP", size % 2 != 0) == (size % 2 == 0));
  const StringList names = descriptor.tagNames();
  check(back.tagCount() == names.count());
  for (int32_t i = 0; i < names.count(); ++i) {
    const int32_t count = descriptor.valueCount(names.at(i));
    check(back.valueCount(names.at(i)) == count);
    for (int32_t v = 0; v < count; ++v) {
      check(back.value(names.at(i), static_cast<uint32_t>(v)) ==
            descriptor.value(names.at(i), static_cast<uint32_t>(v)));
    }
  }
  return 0;
}
