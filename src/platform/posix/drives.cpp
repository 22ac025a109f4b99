// The drives of the POSIX backend: one file-system tree, whose root the
// disk scan walks, unless TW_DRIVE_ROOTS names the directories to use.
#include "base/paths.h"
#include "platform/system.h"

namespace tw::sys {

namespace {

constexpr char kDriveRootsVariable[] = "TW_DRIVE_ROOTS";
constexpr char kRootListSeparator = ':';

// A listed directory without trailing separators; "/" becomes the empty
// root, which stands for "/" as well.
String listedRoot(const String& directory) {
  const String root = withoutTrailingSeparators(directory);
  return root.length() == 1 && root[0] == kPathSeparator ? String() : root;
}

}  // namespace

Result fixedDriveRoots(StringList& roots) {
  int32_t added = 0;
  String listed;
  if (getEnvironment(kDriveRootsVariable, listed)) {
    const StringList entries = splitAt(listed, kRootListSeparator);
    for (int32_t i = 0; i < entries.count(); ++i) {
      if (entries.at(i).empty()) continue;
      roots.append(listedRoot(entries.at(i)));
      ++added;
    }
  }
  if (added == 0) roots.append(String());
  return Result();
}

bool excludedFromDiskScan(const String& directory) {
  return directory == "/proc/" || directory == "/sys/" || directory == "/dev/" ||
         directory == "/tmp/" || directory == "/var/tmp/";
}

}  // namespace tw::sys
