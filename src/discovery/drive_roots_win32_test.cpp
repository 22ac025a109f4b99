/*
 * Checks, against the real Windows system, how fixed drive roots are written and that directory
 * links are kept out of the disk scan.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/testing/scratch_directory.h"
#include "discovery/drive_roots.h"
#include "platform/system.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

namespace test_hooks = sys::test_hooks;
using sys::excludedFromDiskScan;
using sys::windowsDirectory;

using testing_support::ScratchDirectory;

TEST(DriveRootsWin32Test, TheSystemDriveIsAFixedDriveWrittenWithoutItsBackslash) {
  StringList roots;
  fixedDriveRoots(realMachine(), roots);
  String windows = windowsDirectory();
  ASSERT_GE(windows.length(), 2u);
  bool systemDriveListed = false;
  for (int32_t i = 0; i < roots.count(); ++i) {
    const String& root = roots.at(i);
    ASSERT_EQ(root.length(), 2u) << root.str();
    EXPECT_EQ(root[1], ':');
    // Or-ing 0x20 folds ASCII letter case: 'C' (0x43) and 'c' (0x63) both give 0x63, however the
    // system spells the drive.
    if ((root[0] | 0x20) == (windows[0] | 0x20)) systemDriveListed = true;
  }
  EXPECT_TRUE(systemDriveListed) << windows.str();
}

TEST(DriveRootsWin32Test, ScansStayOutOfDirectoryLinks) {
  ScratchDirectory scratch;
  String plain = scratch.makeDir("plain");
  // An ordinary folder and a drive root come first, so the exclusion below can be put down to the
  // link.
  EXPECT_FALSE(excludedFromDiskScan(plain + "\\"));
  EXPECT_FALSE(excludedFromDiskScan("C:\\"));
  if (!test_hooks::makeDirectoryLink(scratch.at("link"), plain)) {
    GTEST_SKIP() << "directory links can be made under Wine only";
  }
  EXPECT_TRUE(excludedFromDiskScan(scratch.at("link") + "\\"));
}

}  // namespace
}  // namespace tw
