// The temporary area and free disk space of the Win32 backend.
#include <cwchar>
#include <vector>

#include "platform/faults.h"
#include "platform/system.h"
#include "platform/temp_names.h"
#include "platform/win32/errors.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

namespace {

// The number the next temporary name of the process starts from: first
// from the tick count, as GetTempFileNameA starts, mixed with the process
// id; then past the last name taken. Global: it belongs to the process,
// not to one run.
uint32_t& nextNumber() {
  static uint32_t next = (GetTickCount() ^ GetCurrentProcessId()) % kTempNameNumbers + 1;
  return next;
}

// Creating a file where a directory of that name exists fails with access
// denied rather than "file exists" (on Wine; its GetTempFileNameA then
// hands the directory's name out as new): a name that is there is taken.
Result takenOrFailure(const String& path) {
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED && attributesOf(path) != INVALID_FILE_ATTRIBUTES) {
    return Result::failure(ERROR_ALREADY_EXISTS, path);
  }
  return Result::failure(error, path);
}

// A new empty file; CREATE_NEW never opens what exists, a link included.
Result createNewEmptyFile(const String& path) {
  HANDLE file = createFileAt(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return takenOrFailure(path);
  CloseHandle(file);
  return Result();
}

// A new directory with the rights it inherits from its parent.
Result createNewDirectory(const String& path) {
  if (createDirectoryAt(path)) return Result();
  return takenOrFailure(path);
}

}  // namespace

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
  return createTempName(directory, prefix, nextNumber(), createNewEmptyFile, name);
}

Result makeTempDirectory(const String& directory, const char* prefix, String& name) {
  return createTempName(directory, prefix, nextNumber(), createNewDirectory, name);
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
