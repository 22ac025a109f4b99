// A JVM descriptor as the launch sees it: a tag file (not owned) whose tags
// are reached in launch texts as @NAME@ variables.
#ifndef TW_JVM_JVM_FILE_H_
#define TW_JVM_JVM_FILE_H_

#include <cstdint>

#include "base/string.h"
#include "core/token_expander.h"
#include "tags/tag_file.h"

namespace tw {

// The tag that holds a JVM's home; the launcher sets it in a descriptor
// before it verifies or records the JVM.
inline constexpr const char* kJvmHomeTag = "JVM_HOME";
// The tag of a matched-JVM file that holds the file's own path.
inline constexpr const char* kJvmFileTag = "JVM_FILE";

class JvmFile : public TokenExpander {
 public:
  // The descriptor must outlive this object.
  explicit JvmFile(TagFile& descriptor) : descriptor_(descriptor) {}

  TagFile& descriptor() const { return descriptor_; }

  // Replaces every @NAME@ by the first value of the tag NAME (empty when
  // absent; JVM_HOME without one trailing backslash); "@@" gives "@".
  // JVM_HOME and JVM_FILE are inserted as literalPath, so that no pass
  // reads tokens in them; throws LauncherException when one holds a
  // double quote.
  String expandVariables(const String& text) { return expand(text, '@'); }

 protected:
  void resolve(String& text, char delimiter, uint32_t start, uint32_t& end) override;

 private:
  TagFile& descriptor_;
};

}  // namespace tw

#endif  // TW_JVM_JVM_FILE_H_
