// Removal and existence tests with a file that another handle holds open
// without sharing, as a running program or a virus scanner would.
#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "core/message_text.h"
#include "core/run_context.h"
#include "core/testing/scratch_directory.h"
#include "files/file_operations.h"
#include "files/removal.h"
#include "files/temp_area.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using testing_support::exists;
using testing_support::joinPath;
using testing_support::ScratchDirectory;

class LockedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_.settings.tempDirOption = scratch.makeDir("base");
    setLogFile(context_, scratch.at("run.log"));
  }
  void TearDown() override {
    unlock();
    setLogFile(context_, String());
  }

  void lock(const String& path) {
    testing_support::writeFile(path, "busy");
    ASSERT_TRUE(held.hold(path));
  }
  void unlock() { held.release(); }

  int warnings(const std::string& needle = "WARNING: Could not delete ") const {
    std::string log = testing_support::readFile(scratch.at("run.log"));
    int count = 0;
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) {
      ++count;
    }
    return count;
  }

  RunContext context_;
  ScratchDirectory scratch;
  sys::test_hooks::HeldFile held;
};

TEST_F(LockedFileTest, OneWarningForTheFileAndOneForItsDirectory) {
  String root = newTempDir(context_);
  String middle = joinPath(root, "middle");
  String holder = joinPath(middle, "holder");
  String sibling = joinPath(middle, "sibling");
  for (const String& dir : {middle, holder, sibling}) (void)sys::createDirectory(dir);
  testing_support::writeFile(joinPath(sibling, "free"), "x");
  String locked = joinPath(holder, "locked.txt");
  lock(locked);

  TreeDeleter deleter(context_);
  deleter.walk(root);

  EXPECT_EQ(warnings(), 2);
  EXPECT_EQ(warnings("Could not delete " + locked.str() + " :  "), 1);
  EXPECT_EQ(warnings("Could not delete " + holder.str() + " :  "), 1);
  EXPECT_EQ(deleter.failedDirectories().count(), 1);
  EXPECT_FALSE(exists(sibling));  // removed, unlike the directories above the lock
  EXPECT_TRUE(exists(middle));
  EXPECT_TRUE(exists(root));
  EXPECT_TRUE(fileExists(context_, locked));  // present, though it cannot be opened
}

TEST_F(LockedFileTest, RemovalGivesUpOnALockedEntryAndGoesOn) {
  String dir = newTempDir(context_);
  lock(joinPath(dir, "locked.txt"));
  String file = newTempFile(context_);

  removeTempFiles(context_);  // returns after its bounded retries

  EXPECT_EQ(context_.removals.directories.count(), 0);
  EXPECT_EQ(warnings("WARNING: Gave up deleting " + dir.str()), 1);
  EXPECT_FALSE(exists(file));  // the files are still removed after it
  EXPECT_TRUE(exists(dir));

  unlock();
  deletePath(context_, dir);
  EXPECT_FALSE(exists(dir));
}

}  // namespace
}  // namespace tw
