#include "platform/posix/errors.h"

#include <cerrno>

#include "platform/system.h"

namespace tw::sys {

namespace {

struct ErrorPair {
  int number;
  uint32_t code;
};

// First match wins in both directions.
const ErrorPair kErrors[] = {
    {0, kErrorSuccess},
    {ENOENT, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EROFS, kErrorAccessDenied},
    {EBADF, kErrorInvalidHandle},
    {ENOMEM, kErrorNotEnoughMemory},
    {ENOMSG, kErrorNoMoreFiles},  // the end of a directory listing
    {EBUSY, kErrorSharingViolation},
    {ETXTBSY, kErrorSharingViolation},
    {EEXIST, kErrorFileExists},
    {EEXIST, kErrorAlreadyExists},  // only the errno-to-text direction
    {EINVAL, kErrorInvalidParameter},
    {EPIPE, kErrorBrokenPipe},
    {ENOSPC, kErrorDiskFull},
    {ENAMETOOLONG, 206},
    {ENOTEMPTY, kErrorDirNotEmpty},
    {EISDIR, kErrorAccessDenied},
    {EMFILE, 4},
    {ENOEXEC, 193},
    {EIO, 1117},
    {ENOTDIR, kErrorDirectory},
};

// An errno value without a Win32 counterpart travels with the customer bit
// set, so that its system text can still be found.
constexpr uint32_t kUnmappedErrno = 0x20000000u;

// An errno value with this bit set was put there by setLastError and holds
// a Win32 number; no system call sets such a value.
constexpr int kCarriedError = 0x40000000;

}  // namespace

uint32_t errnoToError(int number) {
  if (number & kCarriedError) return static_cast<uint32_t>(number & ~kCarriedError);
  for (const ErrorPair& pair : kErrors) {
    if (pair.number == number) return pair.code;
  }
  return kUnmappedErrno | static_cast<uint32_t>(number);
}

int errorToErrno(uint32_t code) {
  if (code & kUnmappedErrno) return static_cast<int>(code & ~kUnmappedErrno);
  for (const ErrorPair& pair : kErrors) {
    if (pair.code == code) return pair.number;
  }
  return 0;
}

void setLastError(uint32_t code) {
  int number = errorToErrno(code);
  errno =
      number != 0 && errnoToError(number) == code ? number : kCarriedError | static_cast<int>(code);
}

Result errnoFailure(const String& path) {
  // A failed call that left no errno still fails.
  const uint32_t code = errnoToError(errno);
  return Result::failure(code == kErrorSuccess ? uint32_t{kErrorInvalidParameter} : code, path);
}

}  // namespace tw::sys
