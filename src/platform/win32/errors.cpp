/*
 * Turns the error number that the last Win32 call left into a failed result, whose number is never
 * ERROR_SUCCESS.
 */
#include "platform/win32/errors.h"

namespace tw::sys {

namespace {

uint32_t lastErrorNumber() {
  const DWORD code = GetLastError();
  return code != ERROR_SUCCESS ? code : ERROR_INVALID_PARAMETER;
}

}  // namespace

Result lastFailure() { return Result::failure(lastErrorNumber()); }

Result lastFailure(const String& path) { return Result::failure(lastErrorNumber(), path); }

}  // namespace tw::sys
