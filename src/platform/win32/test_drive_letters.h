// While a unit test has mapped drives of its own (test_hooks::TestDrives),
// fixedDriveRoots lists only those letters, so that a scan stays off the
// machine's real drives. Inactive in the launcher itself.
#ifndef TW_PLATFORM_WIN32_TEST_DRIVE_LETTERS_H_
#define TW_PLATFORM_WIN32_TEST_DRIVE_LETTERS_H_

#include "base/string.h"

namespace tw::sys::internal {

extern bool testDrivesActive;
extern String testDriveLetters;  // upper-case letters

}  // namespace tw::sys::internal

#endif  // TW_PLATFORM_WIN32_TEST_DRIVE_LETTERS_H_
