// The failure of the last Win32 call, as the seam's result.
#ifndef TW_PLATFORM_WIN32_ERRORS_H_
#define TW_PLATFORM_WIN32_ERRORS_H_

#include "platform/result.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

// GetLastError() as a failure, concerning path where one is given. A failed
// call that left no error number still fails, with ERROR_INVALID_PARAMETER.
Result lastFailure();
Result lastFailure(const String& path);

}  // namespace tw::sys

#endif  // TW_PLATFORM_WIN32_ERRORS_H_
