#include <gtest/gtest.h>

#include <string>

#include "base/exceptions.h"
#include "core/message_text.h"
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
  fixedDriveRoots(roots);
  String windows = windowsDirectory();
  ASSERT_GE(windows.length(), 2u);
  bool systemDriveListed = false;
  for (int32_t i = 0; i < roots.count(); ++i) {
    const String& root = roots.at(i);
    ASSERT_EQ(root.length(), 2u) << root.str();
    EXPECT_EQ(root[1], ':');
    if ((root[0] | 0x20) == (windows[0] | 0x20)) systemDriveListed = true;
  }
  EXPECT_TRUE(systemDriveListed) << windows.str();
}

TEST(DriveRootsWin32Test, TestDrivesAreTheOnlyDrivesWhileTheyLive) {
  ScratchDirectory scratch;
  {
    test_hooks::TestDrives drives;
    // As if the system listed no drive at all.
    StringList none;
    try {
      fixedDriveRoots(none);
      ADD_FAILURE() << "no exception without drives";
    } catch (const LauncherException& failure) {
      EXPECT_EQ(failure.message().str(), "No drives found on this system.");
    }
    EXPECT_EQ(none.count(), 0);
    String first = drives.add(scratch.makeDir("one"));
    String second = drives.add(scratch.makeDir("two"));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    scratch.makeFile("two/marker");
    EXPECT_TRUE(testing_support::exists(second + "\\marker"));
    StringList roots;
    fixedDriveRoots(roots);
    ASSERT_EQ(roots.count(), 2);
    EXPECT_EQ(roots.at(0).str(), first.str());
    EXPECT_EQ(roots.at(1).str(), second.str());
  }
  StringList roots;
  fixedDriveRoots(roots);
  EXPECT_GE(roots.count(), 1);
}

TEST(DriveRootsWin32Test, ScansStayOutOfDirectoryLinks) {
  ScratchDirectory scratch;
  String plain = scratch.makeDir("plain");
  EXPECT_FALSE(excludedFromDiskScan(plain + "\\"));
  EXPECT_FALSE(excludedFromDiskScan("C:\\"));
  if (!test_hooks::makeDirectoryLink(scratch.at("link"), plain)) {
    GTEST_SKIP() << "directory links can be made under Wine only";
  }
  EXPECT_TRUE(excludedFromDiskScan(scratch.at("link") + "\\"));
}

}  // namespace
}  // namespace tw
