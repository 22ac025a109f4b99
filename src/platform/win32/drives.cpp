// Drive enumeration of the Win32 backend, and the directories the disk scan
// does not enter.
#include <cstring>
#include <cwchar>
#include <vector>

#include "base/paths.h"
#include "platform/system.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

namespace {

// The drive strings ("C:\", "D:\", ...), each followed by a NUL; empty
// when the system lists none. Asked again should a drive appear between
// asking the size and reading the list.
template <typename Char, typename Call>
std::vector<Char> logicalDriveStrings(Call listDrives) {
  std::vector<Char> buffer;
  DWORD needed = listDrives(0, nullptr);
  while (needed > 0) {
    buffer.assign(needed + 1, Char());
    DWORD written = listDrives(needed, buffer.data());
    if (written == 0) break;
    if (written <= needed) return buffer;
    needed = written;
  }
  buffer.clear();
  return buffer;
}

}  // namespace

Result fixedDriveRoots(StringList& roots) {
  bool anyListed = false;
  if (useWideApi()) {
    std::vector<wchar_t> drives = logicalDriveStrings<wchar_t>(
        [](DWORD size, wchar_t* buffer) { return GetLogicalDriveStringsW(size, buffer); });
    for (const wchar_t* drive = drives.data(); !drives.empty() && *drive;
         drive += std::wcslen(drive) + 1) {
      anyListed = true;
      if (GetDriveTypeW(drive) == DRIVE_FIXED) {
        roots.append(withoutTrailingSeparators(fromWide(drive, std::wcslen(drive))));
      }
    }
  } else {
    std::vector<char> drives = logicalDriveStrings<char>(
        [](DWORD size, char* buffer) { return GetLogicalDriveStringsA(size, buffer); });
    for (const char* drive = drives.data(); !drives.empty() && *drive;
         drive += std::strlen(drive) + 1) {
      anyListed = true;
      if (GetDriveTypeA(drive) == DRIVE_FIXED) roots.append(withoutTrailingSeparators(drive));
    }
  }
  return anyListed ? Result() : Result::failure(ERROR_NO_MORE_FILES);
}

bool excludedFromDiskScan(const String& directory) {
  // A drive root is never a link; without its backslash "C:" would name
  // the current directory of drive C.
  if (directory.length() <= 3) return false;
  const String path = withoutTrailingSeparators(directory);
  DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace tw::sys
