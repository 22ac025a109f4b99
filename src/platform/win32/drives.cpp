// Drive enumeration of the Win32 backend, and the directories the disk scan
// does not enter.
#include <cstring>
#include <vector>

#include "base/paths.h"
#include "platform/system.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

namespace {

// The drive strings ("C:\", "D:\", ...), each followed by a NUL; empty
// when the system lists none. Asked again should a drive appear between
// asking the size and reading the list.
std::vector<char> logicalDriveStrings() {
  std::vector<char> buffer;
  DWORD needed = GetLogicalDriveStringsA(0, nullptr);
  while (needed > 0) {
    buffer.assign(needed + 1, '\0');
    DWORD written = GetLogicalDriveStringsA(needed, buffer.data());
    if (written == 0) break;
    if (written <= needed) return buffer;
    needed = written;
  }
  buffer.clear();
  return buffer;
}

}  // namespace

Result fixedDriveRoots(StringList& roots) {
  std::vector<char> drives = logicalDriveStrings();
  bool anyListed = false;
  for (const char* drive = drives.data(); !drives.empty() && *drive;
       drive += std::strlen(drive) + 1) {
    anyListed = true;
    if (GetDriveTypeA(drive) == DRIVE_FIXED) roots.append(withoutTrailingSeparators(drive));
  }
  return anyListed ? Result() : Result::failure(ERROR_NO_MORE_FILES);
}

bool excludedFromDiskScan(const String& directory) {
  // A drive root is never a link; without its backslash "C:" would name
  // the current directory of drive C.
  if (directory.length() <= 3) return false;
  const String path = withoutTrailingSeparators(directory);
  DWORD attributes = GetFileAttributesA(path.cStr());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace tw::sys
