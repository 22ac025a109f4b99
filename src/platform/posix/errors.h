// Mapping between errno values and the Win32 error numbers that the
// launcher uses on every platform.
#ifndef TW_PLATFORM_POSIX_ERRORS_H_
#define TW_PLATFORM_POSIX_ERRORS_H_

#include <cstdint>

#include "platform/result.h"

namespace tw::sys {

uint32_t errnoToError(int number);
// The errno value for a Win32 error number; 0 when there is none.
int errorToErrno(uint32_t code);

// Sets errno so that errnoFailure() answers code: code's own errno value when
// that maps back to code, otherwise a value outside the system's range that
// carries the Win32 number itself (ERROR_ALREADY_EXISTS shares EEXIST with
// ERROR_FILE_EXISTS, for one).
void setLastError(uint32_t code);

// The failure that errno holds after a failed call (set by the system or by
// setLastError), concerning path.
Result errnoFailure(const String& path = String());

}  // namespace tw::sys

#endif  // TW_PLATFORM_POSIX_ERRORS_H_
