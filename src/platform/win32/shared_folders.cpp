// Folders shared between launchers, Win32 backend: the rename that never
// replaces, the clock and the file locks (share modes: users share reading
// and writing, the one that holds the lock alone shares nothing).
#include "platform/system.h"
#include "platform/win32/errors.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

Result moveDirectory(const String& from, const String& to) {
  const BOOL moved = useWideApi() ? MoveFileW(toWide(from).c_str(), toWide(to).c_str())
                                  : MoveFileA(from.cStr(), to.cStr());
  if (moved) return Result();
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return Result::failure(kErrorAlreadyExists, to);
  }
  return lastFailure(to);
}

uint64_t currentTimeSeconds() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // 100-nanosecond ticks since 1601; 1970 is 11644473600 seconds later.
  const uint64_t seconds = ticks / 10000000u;
  return seconds < 11644473600u ? 0 : seconds - 11644473600u;
}

namespace {

Result lockFile(const String& path, DWORD access, DWORD share, void*& handle) {
  HANDLE file = createFileAt(path, access, share, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_SHARING_VIOLATION) {
      return Result::failure(kErrorSharingViolation, path);
    }
    return lastFailure(path);
  }
  handle = file;
  return Result();
}

}  // namespace

Result FileLock::holdShared(const String& path) {
  release();
  return lockFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, handle_);
}

Result FileLock::holdAlone(const String& path) {
  release();
  return lockFile(path, GENERIC_READ | GENERIC_WRITE, 0, handle_);
}

void FileLock::release() {
  if (handle_ == nullptr) return;
  CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

}  // namespace tw::sys
