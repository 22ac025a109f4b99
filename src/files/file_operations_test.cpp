#include "files/file_operations.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/exceptions.h"
#include "core/log.h"
#include "core/message_text.h"
#include "core/testing/scratch_directory.h"

namespace tw {
namespace {

using testing_support::ScratchDirectory;

sys::DiskSpace spaceWith(uint32_t freeClusters, uint32_t clusterSize = 4096) {
  sys::DiskSpace space;
  space.bytesPerSector = 512;
  space.sectorsPerCluster = clusterSize / 512;
  space.freeClusters = freeClusters;
  space.totalClusters = 0xFFFFFFFFu;
  return space;
}

TEST(DiskSpaceTest, ClusterArithmetic) {
  struct Case {
    int32_t bytes;
    int32_t files;
    uint32_t clustersNeeded;
  };
  const Case cases[] = {
      {5000, 1, 2},  // rounded up to whole clusters
      {5000, 3, 4},  // one cluster of slack per file
      {8192, 1, 2},  // an exact multiple needs no extra cluster
      {5000, 0, 1},  // no slack at all
      {0, 1, 0},    {4095, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes in " + std::to_string(c.files) + " files");
    EXPECT_TRUE(clustersSuffice(spaceWith(c.clustersNeeded), c.bytes, c.files));
    if (c.clustersNeeded > 0) {
      EXPECT_FALSE(clustersSuffice(spaceWith(c.clustersNeeded - 1), c.bytes, c.files));
    }
  }
}

TEST(DiskSpaceTest, LargeFiguresDoNotOverflow) {
  // 2 GB in 64 KB clusters, with far more free space than 32 bits can count.
  EXPECT_TRUE(clustersSuffice(spaceWith(0xFFFFFFFFu, 65536), INT32_MAX, 1000));
  EXPECT_FALSE(clustersSuffice(spaceWith(32767, 65536), INT32_MAX, 1));
  EXPECT_TRUE(clustersSuffice(spaceWith(32768, 65536), INT32_MAX, 1));
}

TEST(DiskSpaceTest, DriveRootOfAPath) {
  struct Case {
    const char* path;
    const char* root;
  };
  const Case cases[] = {
      {"D:\\work\\x", "D:\\"},      {"C:\\", ""},   {"work\\x", ""},
      {"\\\\server\\share\\x", ""}, {"C:x\\y", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(diskRootOf(c.path), c.root) << c.path;
  if (sys::kPathSeparator == '/') {
    EXPECT_EQ(diskRootOf("/var/tmp"), "/var/tmp");
  }
}

TEST(DiskSpaceTest, AsksTheSystemForTheDestination) {
  ScratchDirectory scratch;
  // The destination need not exist yet.
  EXPECT_TRUE(hasDiskSpace(scratch.at("not/yet"), 1000, 1));
  EXPECT_FALSE(hasDiskSpace(scratch.path(), INT32_MAX, INT32_MAX));
}

#ifdef _WIN32
TEST(DiskSpaceTest, DriveWithoutFreeSpaceFiguresThrows) {
  try {
    // The test prefix has no drive B:, and tests make their drives from P: on.
    hasDiskSpace("B:\\nowhere\\x", 1, 1);
    FAIL() << "no exception";
  } catch (const LauncherException& failure) {
    EXPECT_EQ(failure.message().find("GetDiskFreeSpace failed  ==>  "), 0u);
    EXPECT_GT(failure.message().length(), 30u);
  }
}
#endif

class FileExistsTest : public ::testing::Test {
 protected:
  void SetUp() override { setLogFile(context_, scratch.at("run.log")); }
  void TearDown() override { setLogFile(context_, String()); }
  RunContext context_;
  ScratchDirectory scratch;
};

TEST_F(FileExistsTest, AnswersForFilesOnly) {
  scratch.makeFile("present");
  scratch.makeDir("dir");
  EXPECT_TRUE(fileExists(context_, scratch.at("present")));
  EXPECT_FALSE(fileExists(context_, scratch.at("missing")));
  EXPECT_FALSE(fileExists(context_, scratch.at("missing/below")));
  EXPECT_EQ(testing_support::readFile(scratch.at("run.log")), "");
  // A directory cannot be opened as a file: false, with the reason logged.
  EXPECT_FALSE(fileExists(context_, scratch.at("dir")));
  EXPECT_NE(testing_support::readFile(scratch.at("run.log")), "");
}

TEST(TreeCopyTest, SizesAndCopiesNestedTrees) {
  ScratchDirectory scratch;
  scratch.makeDir("src");
  scratch.makeFile("src/a", "12345");
  scratch.makeDir("src/sub");
  scratch.makeFile("src/sub/b", "xy");
  scratch.makeDir("src/sub/deeper");
  scratch.makeFile("src/sub/deeper/c", "");
  scratch.makeDir("src/empty");

  int32_t files = 0;
  EXPECT_EQ(treeSize(scratch.at("src"), files), 7);
  EXPECT_EQ(files, 3);
  int32_t none = 0;
  EXPECT_EQ(treeSize(scratch.at("missing"), none), 0);
  EXPECT_EQ(none, 0);

  scratch.makeDir("dst");
  scratch.makeFile("dst/a", "old content");  // overwritten
  copyTree(scratch.at("src"), scratch.at("dst"));
  EXPECT_EQ(testing_support::readFile(scratch.at("dst/a")), "12345");
  EXPECT_EQ(testing_support::readFile(scratch.at("dst/sub/b")), "xy");
  EXPECT_TRUE(testing_support::exists(scratch.at("dst/sub/deeper/c")));
  EXPECT_TRUE(sys::isDirectory(scratch.at("dst/empty")));

  copyTree(scratch.at("src"), scratch.at("fresh"));  // parent exists, destination made
  EXPECT_EQ(testing_support::readFile(scratch.at("fresh/sub/b")), "xy");
}

}  // namespace
}  // namespace tw
