#include "jvm/matched_jvm.h"

#include "base/exceptions.h"
#include "files/file_operations.h"
#include "files/temp_area.h"
#include "jvm/matched_jvm_file.h"

namespace tw {

String MatchedJvm::writeJvmFile(RunContext& context) {
  const String name = newTempFile(context);
  try {
    writeMatchedJvmFile(descriptor_, home_, name, temporary_);
  } catch (const LauncherException& failure) {
    // A file the run must write into the temporary area: no other JVM
    // would fare better.
    throw TempAreaException(failure.message());
  }
  return name;
}

void MatchedJvm::relocate(const String& newHome) {
  copyTree(home_, newHome);
  home_ = newHome;
}

}  // namespace tw
