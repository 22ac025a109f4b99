// The outcome of an operation of the platform seam: success, or the
// Win32-numbered error it failed with and, where the operation concerns a
// file, the path it failed on. Both backends use the same numbers, so the
// code above the seam handles failures the same way on Windows and Linux.
#ifndef TW_PLATFORM_RESULT_H_
#define TW_PLATFORM_RESULT_H_

#include <cstdint>

#include "base/string.h"

namespace tw::sys {

// Win32 error numbers, used by both backends.
enum ErrorCode : uint32_t {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8,
  kErrorNoMoreFiles = 18,
  kErrorWriteProtect = 19,
  kErrorSharingViolation = 32,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorBrokenPipe = 109,
  kErrorDiskFull = 112,
  kErrorInsufficientBuffer = 122,
  kErrorInvalidName = 123,
  kErrorDirNotEmpty = 145,
  kErrorBadPathName = 161,
  kErrorAlreadyExists = 183,
  kErrorFileNameTooLong = 206,
  kErrorStillActive = 259,
  kErrorNoMoreItems = 259,  // Win32 uses the same number for both
  kErrorDirectory = 267,
};

class [[nodiscard]] Result {
 public:
  // Success.
  Result() = default;
  // Out of line, as failure() is.
  ~Result();
  Result(const Result& other);
  Result& operator=(const Result& other);

  static Result success() { return Result(); }
  // A failure with a non-zero error number; 0 gives success. Out of line:
  // the launcher builds a result at many places, and its size counts.
  static Result failure(uint32_t code);
  static Result failure(uint32_t code, const String& path);

  bool ok() const { return code_ == kErrorSuccess; }
  // The Win32 error number; 0 on success.
  uint32_t code() const { return code_; }
  // The file the failure concerns; empty when none was named.
  const String& path() const { return path_; }

  bool is(uint32_t code) const { return code_ == code; }

 private:
  uint32_t code_ = kErrorSuccess;
  String path_;
};

}  // namespace tw::sys

#endif  // TW_PLATFORM_RESULT_H_
