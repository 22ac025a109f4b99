// The drives of the POSIX backend: one file-system tree, whose root the
// disk scan walks, unless TW_DRIVE_ROOTS names the directories to use.
#include "platform/system.h"

namespace tw::sys {

namespace {

constexpr char kDriveRootsVariable[] = "TW_DRIVE_ROOTS";
constexpr char kRootListSeparator = ':';

// A listed directory without trailing separators; "/" becomes the empty
// root, which stands for "/" as well.
String withoutTrailingSeparators(const String& directory) {
  uint32_t end = directory.length();
  while (end > 0 && directory[end - 1] == kPathSeparator) --end;
  return directory.substr(0, end);
}

}  // namespace

bool fixedDriveRoots(StringList& roots) {
  int32_t added = 0;
  String listed;
  if (getEnvironment(kDriveRootsVariable, listed)) {
    uint32_t start = 0;
    while (start <= listed.length()) {
      uint32_t end = listed.find(kRootListSeparator, start);
      if (end == String::npos) end = listed.length();
      if (end > start) {
        roots.append(withoutTrailingSeparators(listed.substr(start, end - start)));
        ++added;
      }
      start = end + 1;
    }
  }
  if (added == 0) roots.append(String());
  return true;
}

bool excludedFromDiskScan(const String& directory) {
  return directory == "/proc/" || directory == "/sys/" || directory == "/dev/" ||
         directory == "/tmp/" || directory == "/var/tmp/";
}

}  // namespace tw::sys
