// Exception checks shared by unit tests.
#ifndef TW_BASE_TESTING_EXCEPTIONS_H_
#define TW_BASE_TESTING_EXCEPTIONS_H_

#include "base/exceptions.h"

namespace tw::testing_support {

// Runs a call and tells whether it failed with a LauncherException.
template <typename Call>
bool failsWithLauncherException(Call call) {
  try {
    call();
  } catch (const LauncherException&) {
    return true;
  }
  return false;
}

}  // namespace tw::testing_support

#endif  // TW_BASE_TESTING_EXCEPTIONS_H_
