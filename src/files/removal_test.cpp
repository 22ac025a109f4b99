#include "files/removal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/message_text.h"
#include "core/run_context.h"
#include "core/testing/scratch_directory.h"
#include "files/temp_area.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using testing_support::exists;
using testing_support::ScratchDirectory;

// Temporary entries go to a scratch base directory; the run log and the
// debug log to files beside it.
class RemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = scratch.makeDir("base");
    context_.settings.tempDirOption = base;
    setLogFile(context_, scratch.at("run.log"));
  }
  void TearDown() override {
    setLogFile(context_, String());
    context_.log.debugLogOn = false;
    context_.log.debugLogPath = String();
  }

  std::string runLog() const { return testing_support::readFile(scratch.at("run.log")); }

  RunContext context_;
  ScratchDirectory scratch;
  String base;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t length = end - start;
    if (length > 0 && text[end - 1] == '\r') --length;  // Windows text files
    lines.push_back(text.substr(start, length));
    start = end + 1;
  }
  return lines;
}

TEST_F(RemovalTest, RemovesNewestDirectoryFirstThenNewestFile) {
  context_.log.debugLogPath = scratch.at("debug.log");
  context_.log.debugLogOn = true;
  String dir1 = newTempDir(context_);
  String dir2 = newTempDir(context_);
  testing_support::writeFile(testing_support::joinPath(dir2, "inside"), "x");
  String file1 = newTempFile(context_);
  String file2 = newTempFile(context_);
  String file3 = newTempFile(context_);

  removeTempFiles(context_);

  for (const String& path : {dir1, dir2, file1, file2, file3}) {
    EXPECT_FALSE(exists(path)) << path.str();
  }
  EXPECT_EQ(context_.removals.directories.count(), 0);
  EXPECT_EQ(context_.removals.files.count(), 0);
  std::vector<std::string> expected;
  for (const String& dir : {dir2, dir1}) expected.push_back("Launcher: Deleting dir: " + dir.str());
  for (const String& file : {file3, file2, file1}) {
    expected.push_back("Launcher: Deleting file: " + file.str());
  }
  EXPECT_EQ(linesOf(testing_support::readFile(context_.log.debugLogPath)), expected);
  EXPECT_EQ(runLog(), "");
}

TEST_F(RemovalTest, ReadOnlyEntriesInsideATemporaryDirectoryAreRemoved) {
  String dir = newTempDir(context_);
  String sub = testing_support::joinPath(dir, "sub");
  (void)sys::createDirectory(sub);
  String file = testing_support::joinPath(sub, "locked-down");
  testing_support::writeFile(file, "x");
  (void)sys::setFileAttributes(file, sys::kAttributeReadOnly);
  (void)sys::setFileAttributes(sub, sys::kAttributeReadOnly | sys::kAttributeDirectory);
  String single = newTempFile(context_);
  (void)sys::setFileAttributes(single, sys::kAttributeReadOnly);

  removeTempFiles(context_);

  EXPECT_FALSE(exists(dir));
  EXPECT_FALSE(exists(single));
  EXPECT_EQ(runLog(), "");
}

TEST_F(RemovalTest, EntriesThatAreAlreadyGoneAreDropped) {
  String dir = newTempDir(context_);
  String file = newTempFile(context_);
  (void)sys::removeDirectory(dir);
  (void)sys::deleteFile(file);
  removeTempFiles(context_);
  EXPECT_EQ(context_.removals.directories.count(), 0);
  EXPECT_EQ(context_.removals.files.count(), 0);
  EXPECT_EQ(runLog(), "");
}

TEST_F(RemovalTest, ForgottenEntriesStay) {
  String dir = newTempDir(context_);
  String file = newTempFile(context_);
  forgetTempDir(context_, dir);
  forgetTempFile(context_, file);
  removeTempFiles(context_);
  EXPECT_TRUE(sys::isDirectory(dir));
  EXPECT_TRUE(exists(file));
}

TEST_F(RemovalTest, DeleteOneWarnsWithTheSystemReason) {
  String missing = scratch.at("missing");
  EXPECT_FALSE(deleteOne(context_, missing));
  std::string log = runLog();
  size_t warning = log.find("WARNING: Could not delete " + missing.str() + " :  ");
  ASSERT_NE(warning, std::string::npos) << log;
  EXPECT_TRUE(warning == 0 || log[warning - 1] == '\n') << log;
  EXPECT_GT(log.size(), log.find(" :  ") + 6);  // the system's reason follows
  String kept = scratch.makeDir("kept");
  scratch.makeFile("kept/child");
  EXPECT_FALSE(deleteOne(context_, kept));  // not empty: a directory is never emptied here
  EXPECT_TRUE(exists(scratch.at("kept/child")));
}

TEST_F(RemovalTest, DeletePathLeavesMissingAndEmptyPathsAlone) {
  deletePath(context_, scratch.at("missing"));
  deletePath(context_, String());
  EXPECT_EQ(runLog(), "");
  EXPECT_TRUE(sys::isDirectory(base));
}

// The answer decides whether the removal looks again and retries, so it is
// true only when the path itself went.
TEST_F(RemovalTest, DeletePathTellsWhetherThePathItselfWent) {
  const String file = scratch.makeFile("alone");
  scratch.makeDir("tree");
  scratch.makeDir("tree/sub");
  scratch.makeFile("tree/sub/leaf");
  EXPECT_TRUE(deletePath(context_, file));
  EXPECT_FALSE(exists(file));
  EXPECT_TRUE(deletePath(context_, scratch.at("tree")));
  EXPECT_FALSE(exists(scratch.at("tree")));
  EXPECT_FALSE(deletePath(context_, scratch.at("missing")));
  EXPECT_FALSE(deletePath(context_, String()));

  // A tree that cannot be listed keeps its file, and so its root.
  scratch.makeDir("unlisted");
  scratch.makeFile("unlisted/kept");
  {
    sys::test_hooks::InjectedFailure listing(sys::faults::Operation::kListingOpen,
                                             sys::kErrorAccessDenied);
    EXPECT_FALSE(deletePath(context_, scratch.at("unlisted")));
  }
  EXPECT_TRUE(exists(scratch.at("unlisted/kept")));
}

#ifndef _WIN32
// A link inside a temporary tree is removed as a link; what it points to,
// outside the temporary area, stays.
TEST_F(RemovalTest, LinksAreRemovedWithoutTouchingTheirTargets) {
  String outside = scratch.makeDir("outside");
  scratch.makeFile("outside/precious", "keep me");
  String dir = newTempDir(context_);
  std::string linkCommand = "ln -s '" + outside.str() + "' '" + dir.str() + "/link' && ln -s '" +
                            outside.str() + "/precious' '" + dir.str() + "/filelink'";
  ASSERT_EQ(std::system(linkCommand.c_str()), 0);
  // A temporary entry that is itself a link, as well.
  String linkedEntry = testing_support::joinPath(base, "LREFFFF.TMP");
  ASSERT_EQ(std::system(("ln -s '" + outside.str() + "' '" + linkedEntry.str() + "'").c_str()), 0);
  context_.removals.directories.append(linkedEntry);

  removeTempFiles(context_);

  EXPECT_FALSE(exists(dir));
  EXPECT_FALSE(exists(linkedEntry));
  EXPECT_EQ(testing_support::readFile(scratch.at("outside/precious")), "keep me");
}

// A tree deeper than the system can name: what can be reached goes, the
// rest is reported and left, and the removal still ends.
TEST_F(RemovalTest, TreeDeeperThanThePathLimitEndsWithAWarning) {
  String dir = newTempDir(context_);
  // Two chains of 200 levels, the second moved to the bottom of the first:
  // the shell cannot enter a directory as deep as the result.
  const std::string chain =
      "for i in $(seq 200); do mkdir dddddddddddddddd && cd dddddddddddddddd || exit 1; done";
  std::string make = "cd '" + dir.str() + "' && mkdir upper lower && (cd lower && " + chain +
                     " && touch bottom) && cd upper && " + chain + " && mv '" + dir.str() +
                     "/lower' .";
  ASSERT_EQ(std::system(make.c_str()), 0);
  String file = newTempFile(context_);

  removeTempFiles(context_);

  EXPECT_EQ(context_.removals.directories.count(), 0);
  EXPECT_FALSE(exists(file));
  EXPECT_NE(runLog().find("WARNING: Gave up deleting " + dir.str()), std::string::npos);
  std::system(("rm -rf '" + dir.str() + "'").c_str());
}
#endif

}  // namespace
}  // namespace tw
