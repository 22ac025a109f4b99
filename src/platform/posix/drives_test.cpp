#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system.h"

namespace tw::sys {
namespace {

std::vector<std::string> rootsFor(const char* variable) {
  if (variable) {
    setenv("TW_DRIVE_ROOTS", variable, 1);
  } else {
    unsetenv("TW_DRIVE_ROOTS");
  }
  StringList roots;
  EXPECT_TRUE(fixedDriveRoots(roots).ok());
  unsetenv("TW_DRIVE_ROOTS");
  std::vector<std::string> result;
  for (int32_t i = 0; i < roots.count(); ++i) result.push_back(roots.at(i).str());
  return result;
}

TEST(DrivesPosixTest, TheRootsAreTheWholeTreeOrTheListedDirectories) {
  struct Case {
    const char* variable;  // null: not set
    std::vector<std::string> roots;
  } cases[] = {
      {nullptr, {""}},
      {"", {""}},
      {"/srv/a", {"/srv/a"}},
      {"/srv/b:/srv/a", {"/srv/b", "/srv/a"}},  // in the listed order
      {"::/srv/a::/srv/b:", {"/srv/a", "/srv/b"}},
      {":", {""}},
      {"/srv/a/", {"/srv/a"}},
      {"/srv/a//", {"/srv/a"}},
      {"/", {""}},  // the empty root stands for "/" too
      {"relative/dir", {"relative/dir"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rootsFor(c.variable), c.roots) << (c.variable ? c.variable : "(not set)");
  }
}

TEST(DrivesPosixTest, ScansStayOutOfTheKernelsFileSystems) {
  for (const char* directory : {"/proc/", "/sys/", "/dev/"}) {
    EXPECT_TRUE(excludedFromDiskScan(directory)) << directory;
  }
  for (const char* directory :
       {"/", "/usr/", "/proc", "/processes/", "/srv/proc/", "/dev/shm/", "/sys/kernel/", "proc/"}) {
    EXPECT_FALSE(excludedFromDiskScan(directory)) << directory;
  }
}

TEST(DrivesPosixTest, ScansStayOutOfTheSharedTemporaryFolders) {
  for (const char* directory : {"/tmp/", "/var/tmp/"}) {
    EXPECT_TRUE(excludedFromDiskScan(directory)) << directory;
  }
  for (const char* directory : {"/var/", "/tmp2/", "/srv/tmp/", "/tmp/x/", "tmp/"}) {
    EXPECT_FALSE(excludedFromDiskScan(directory)) << directory;
  }
}

TEST(DrivesPosixTest, ThereIsNoRegistry) {
  RegistryKey key;
  EXPECT_EQ(key.open(RegistryRoot::kLocalMachine, "SOFTWARE").code(), kErrorFileNotFound);
  String text = "unchanged";
  EXPECT_NE(key.readText("", text).code(), 0u);
  EXPECT_EQ(text.str(), "unchanged");
}

}  // namespace
}  // namespace tw::sys
