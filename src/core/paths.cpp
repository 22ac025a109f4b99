#include "core/paths.h"

#include "platform/system.h"

namespace tw {

String withTrailingSeparator(const String& directory) {
  if (directory.empty() || directory[directory.length() - 1] == sys::kPathSeparator) {
    return directory;
  }
  return directory + String(1, sys::kPathSeparator);
}

String joinPath(const String& directory, const String& name) {
  return withTrailingSeparator(directory) + name;
}

}  // namespace tw
