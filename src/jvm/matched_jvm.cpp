#include "jvm/matched_jvm.h"

#include "files/file_operations.h"
#include "files/temp_area.h"
#include "jvm/matched_jvm_file.h"

namespace tw {

String MatchedJvm::writeJvmFile(RunContext& context) {
  const String name = newTempFile(context);
  writeMatchedJvmFile(descriptor_, home_, name, temporary_);
  return name;
}

void MatchedJvm::relocate(const String& newHome) {
  copyTree(home_, newHome);
  home_ = newHome;
}

}  // namespace tw
