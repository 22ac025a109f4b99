/*
 * Runs pathAccess on real files, folders and links and compares the facts it reports with the
 * mode, owner or type just given to them. The fixture makes a fresh temporary folder before each
 * test and removes it with its contents afterwards. One test walks a table of modes and owners;
 * the other covers a symbolic link and a missing path.
 */
#include "platform/path_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/system.h"

namespace tw::sys {
namespace {

// Must be neither 0 nor the user running the test, because pathAccess trusts both as owners.
constexpr uid_t kOtherUid = 54321;

class PathAccessPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tw-access-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string directory_;
};

TEST_F(PathAccessPosixTest, OwnerAndWriteBitsAreReported) {
  struct Case {
    const char* name;
    bool directory;
    mode_t mode;
    bool givenAway;
    bool ownerTrusted;
    const char* writers;
    bool sticky;
  } cases[] = {
      {"private folder", true, 0755, false, true, "", false},
      {"folder writable by its group", true, 0775, false, true, "its group", false},
      {"shared sticky folder", true, 01777, false, true, "its group and others", true},
      {"file writable by others", false, 0646, false, true, "others", false},
      {"sticky bit of a file", false, 01644, false, true, "", false},
      {"folder of another user", true, 0755, true, false, "", false},
  };
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.givenAway && !root) continue;  // only root can give a file away
    const std::string path = directory_ + "/" + c.name;
    if (c.directory) {
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    } else {
      ASSERT_TRUE(createNewFile(String(path)).ok());
    }
    // Set apart from the creation because the umask cuts the mode given to mkdir: under 022, 0775
    // would become 0755 and the group would no longer be a writer.
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    if (c.givenAway) {
      ASSERT_EQ(chown(path.c_str(), kOtherUid, static_cast<gid_t>(-1)), 0);
    }
    PathAccess access;
    ASSERT_EQ(pathAccess(String(path), access).code(), 0u);
    EXPECT_TRUE(access.judged);
    EXPECT_FALSE(access.isLink);
    EXPECT_EQ(access.isDirectory, c.directory);
    EXPECT_EQ(access.ownerTrusted, c.ownerTrusted);
    EXPECT_EQ(access.owner.str(), "uid " + std::to_string(c.givenAway ? kOtherUid : geteuid()));
    EXPECT_EQ(access.othersMayWrite, c.writers[0] != '\0');
    EXPECT_EQ(access.writers.str(), c.writers);
    // The sticky bit counts for folders alone, so the file with 01644 expects false.
    EXPECT_EQ(access.entriesKeptByOwners, c.sticky);
  }
}

TEST_F(PathAccessPosixTest, ALinkIsReportedAsALinkAndAMissingPathFails) {
  const std::string link = directory_ + "/link";
  // The target is a folder, so following the link instead of reading the link itself would report
  // isLink as false.
  ASSERT_EQ(symlink("/usr", link.c_str()), 0);
  PathAccess access;
  ASSERT_EQ(pathAccess(String(link), access).code(), 0u);
  EXPECT_TRUE(access.isLink);
  EXPECT_EQ(pathAccess(String(directory_ + "/missing"), access).code(), kErrorFileNotFound);
}

}  // namespace
}  // namespace tw::sys
