// The temporary area and free disk space of the Win32 backend.
#include <cwchar>
#include <vector>

#include "platform/faults.h"
#include "platform/system.h"
#include "platform/win32/errors.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

Result tempPath(String& path) {
  if (useWideApi()) {
    DWORD needed = GetTempPathW(0, nullptr);  // counts the terminating zero
    if (needed == 0) return lastFailure();
    std::vector<wchar_t> buffer(needed, L'\0');
    DWORD length = GetTempPathW(needed, buffer.data());
    if (length == 0 || length >= needed) return lastFailure();
    path = fromWide(buffer.data(), length);
    return Result();
  }
  DWORD needed = GetTempPathA(0, nullptr);  // counts the terminating zero
  if (needed == 0) return lastFailure();
  std::vector<char> buffer(needed, '\0');
  DWORD length = GetTempPathA(needed, buffer.data());
  if (length == 0 || length >= needed) return lastFailure();
  buffer[needed - 1] = '\0';
  path = String(buffer.data());
  return Result();
}

Result tempFileName(const String& directory, const char* prefix, String& name) {
  uint32_t injected;
  if (faults::injectedFailure(faults::Operation::kTempFileName, injected)) {
    return Result::failure(injected, directory);
  }
  if (useWideApi()) {
    wchar_t buffer[MAX_PATH] = {};
    if (GetTempFileNameW(toWide(directory).c_str(), toWide(String(prefix)).c_str(), 0, buffer) ==
        0) {
      return lastFailure(directory);
    }
    name = fromWide(buffer, wcslen(buffer));
    return Result();
  }
  char buffer[MAX_PATH] = {};
  if (GetTempFileNameA(directory.cStr(), prefix, 0, buffer) == 0) return lastFailure(directory);
  name = String(buffer);
  return Result();
}

Result diskFreeSpace(const String& root, DiskSpace& space) {
  uint32_t injected;
  if (faults::injectedFailure(faults::Operation::kDiskFreeSpace, injected)) {
    return Result::failure(injected, root);
  }
  if (faults::fixedDiskSpace(space)) return Result();
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  const std::wstring wideRoot = useWideApi() ? toWide(root) : std::wstring();
  const BOOL answered =
      useWideApi()
          ? GetDiskFreeSpaceW(root.empty() ? nullptr : wideRoot.c_str(), &sectorsPerCluster,
                              &bytesPerSector, &freeClusters, &totalClusters)
          : GetDiskFreeSpaceA(root.empty() ? nullptr : root.cStr(), &sectorsPerCluster,
                              &bytesPerSector, &freeClusters, &totalClusters);
  if (!answered) {
    return lastFailure(root);
  }
  space.sectorsPerCluster = sectorsPerCluster;
  space.bytesPerSector = bytesPerSector;
  space.freeClusters = freeClusters;
  space.totalClusters = totalClusters;
  return Result();
}

}  // namespace tw::sys
