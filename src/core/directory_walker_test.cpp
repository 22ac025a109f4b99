#include "core/directory_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "core/message_text.h"
#include "core/testing/recording_status.h"
#include "core/testing/scratch_directory.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using sys::test_hooks::InjectedFailure;
using sys::test_hooks::Operation;
using testing_support::ScratchDirectory;

// Records what the walk hands over; can stop after a number of files and
// skip directories by name.
class RecordingWalker : public DirectoryWalker {
 public:
  explicit RecordingWalker(RunContext& context) : DirectoryWalker(context) {}
  RecordingWalker() : RecordingWalker(ownContext_) {}

  bool visitFile(const String& path) override {
    files.push_back(path.str());
    return stopAfter > 0 && static_cast<int>(files.size()) >= stopAfter;
  }
  bool skipDirectory(const String& path) override {
    asked.push_back(path.str());
    return !skipSuffix.empty() && path.str().size() >= skipSuffix.size() &&
           path.str().compare(path.str().size() - skipSuffix.size(), skipSuffix.size(),
                              skipSuffix) == 0;
  }

  std::vector<std::string> files;
  std::vector<std::string> asked;
  int stopAfter = 0;
  std::string skipSuffix;

 private:
  RunContext ownContext_;
};

std::vector<std::string> visitedOf(const DirectoryWalker& walker) {
  std::vector<std::string> result;
  const StringList& visited = walker.visited();
  for (int32_t i = 0; i < visited.count(); ++i) result.push_back(visited.at(i).str());
  return result;
}

// The subdirectories of a directory in the order the system lists them.
std::vector<std::string> listedSubdirectories(const String& directory) {
  std::vector<std::string> names;
  sys::DirectoryListing listing;
  sys::DirectoryEntry entry;
  if (!listing.open(directory + String(1, sys::kPathSeparator) + "*", entry).ok()) return names;
  do {
    if (entry.name == "." || entry.name == "..") continue;
    if (entry.attributes & sys::kAttributeDirectory) names.push_back(entry.name.str());
  } while (listing.next(entry).ok());
  return names;
}

TEST(DirectoryWalkerTest, VisitsFilesOfADirectoryBeforeItsSubdirectoriesInReverseOrder) {
  ScratchDirectory scratch;
  scratch.makeFile("top1");
  scratch.makeFile("top2");
  for (const char* name : {"d1", "d2", "d3"}) {
    scratch.makeDir(name);
    scratch.makeFile(std::string(name) + "/inner");
  }
  scratch.makeDir("d2/deep");
  scratch.makeFile("d2/deep/bottom");

  RecordingWalker walker;
  EXPECT_FALSE(walker.walk(scratch.path()));

  // Root unchanged, then the subdirectories in reverse listing order, each
  // followed by its own subdirectories (depth first).
  std::vector<std::string> expected{scratch.path().str()};
  std::vector<std::string> listed = listedSubdirectories(scratch.path());
  ASSERT_EQ(listed.size(), 3u);
  for (auto name = listed.rbegin(); name != listed.rend(); ++name) {
    expected.push_back(scratch.at(*name).str());
    if (*name == "d2") expected.push_back(scratch.at("d2/deep").str());
  }
  EXPECT_EQ(visitedOf(walker), expected);

  ASSERT_EQ(walker.files.size(), 6u);
  std::vector<std::string> rootFiles(walker.files.begin(), walker.files.begin() + 2);
  std::sort(rootFiles.begin(), rootFiles.end());
  EXPECT_EQ(rootFiles,
            (std::vector<std::string>{scratch.at("top1").str(), scratch.at("top2").str()}));
  // skipDirectory sees each directory with a trailing separator.
  EXPECT_EQ(walker.asked.front(), scratch.path().str() + sys::kPathSeparator);
}

TEST(DirectoryWalkerTest, RootWithTrailingSeparatorIsListedAsGiven) {
  ScratchDirectory scratch;
  scratch.makeFile("f");
  RecordingWalker walker;
  String root = scratch.path() + String(1, sys::kPathSeparator);
  walker.walk(root);
  EXPECT_EQ(visitedOf(walker), std::vector<std::string>{root.str()});
  EXPECT_EQ(walker.files, std::vector<std::string>{scratch.at("f").str()});
}

TEST(DirectoryWalkerTest, MissingRootVisitsNothing) {
  ScratchDirectory scratch;
  RecordingWalker walker;
  EXPECT_FALSE(walker.walk(scratch.at("missing")));
  EXPECT_TRUE(walker.files.empty());
  EXPECT_EQ(visitedOf(walker), std::vector<std::string>{scratch.at("missing").str()});
}

TEST(DirectoryWalkerTest, StopOnFirstFileEndsTheWholeWalk) {
  ScratchDirectory scratch;
  scratch.makeFile("a");
  scratch.makeFile("b");
  scratch.makeDir("sub");
  scratch.makeFile("sub/c");
  RecordingWalker walker;
  walker.stopAfter = 1;
  EXPECT_TRUE(walker.walk(scratch.path()));
  EXPECT_EQ(walker.files.size(), 1u);
  EXPECT_EQ(visitedOf(walker), std::vector<std::string>{scratch.path().str()});
}

TEST(DirectoryWalkerTest, SkippedDirectoryIsVisitedButNotListed) {
  ScratchDirectory scratch;
  scratch.makeDir("skip");
  scratch.makeFile("skip/hidden");
  scratch.makeDir("skip/below");
  scratch.makeFile("kept");
  RecordingWalker walker;
  walker.skipSuffix = std::string("skip") + sys::kPathSeparator;
  walker.walk(scratch.path());
  EXPECT_EQ(walker.files, std::vector<std::string>{scratch.at("kept").str()});
  EXPECT_EQ(visitedOf(walker),
            (std::vector<std::string>{scratch.path().str(), scratch.at("skip").str()}));
}

TEST(DirectoryWalkerTest, WalkingAgainStartsWithEmptyLists) {
  ScratchDirectory scratch;
  scratch.makeDir("sub");
  RecordingWalker walker;
  walker.walk(scratch.path());
  walker.walk(scratch.at("sub"));
  EXPECT_EQ(visitedOf(walker), std::vector<std::string>{scratch.at("sub").str()});
}

TEST(DirectoryWalkerTest, ShowsOneProgressStepPerHundredFiles) {
  ScratchDirectory scratch;
  scratch.makeDir("sub");
  for (int i = 0; i < 250; ++i) {
    scratch.makeFile((i % 2 ? "sub/f" : "f") + std::to_string(i));
  }
  RunContext context;
  testing_support::RecordingStatus status{context};
  RecordingWalker walker(context);
  walker.walk(scratch.path());
  EXPECT_EQ(walker.files.size(), 250u);
  EXPECT_EQ(status.steps, 2);
}

// A listing that ends for another reason than its last entry is a failure
// of the walk, not a quietly shorter walk.
TEST(DirectoryWalkerTest, AListingThatBreaksOffThrowsTheSystemText) {
  ScratchDirectory scratch;
  for (const char* name : {"a", "b", "c"}) scratch.makeFile(name);
  for (const uint32_t error : {1117u /* I/O device error */, 5u, 6u}) {
    SCOPED_TRACE(error);
    RecordingWalker walker;
    InjectedFailure broken(Operation::kListingNext, error, 1);
    try {
      walker.walk(scratch.path());
      FAIL() << "no exception";
    } catch (const LauncherException& failure) {
      EXPECT_EQ(failure.message(), systemErrorText(error));
    }
    EXPECT_EQ(broken.failures(), 1u);
  }
}

// Makes the listing of one directory fail as it is about to be listed.
class UnlistableWalker : public RecordingWalker {
 public:
  bool skipDirectory(const String& path) override {
    if (path.str() == unlistable) {
      failure =
          std::make_unique<InjectedFailure>(Operation::kListingOpen, sys::kErrorAccessDenied, 1);
    }
    return RecordingWalker::skipDirectory(path);
  }

  std::string unlistable;
  std::unique_ptr<InjectedFailure> failure;
};

TEST(DirectoryWalkerTest, ADirectoryThatCannotBeListedIsSkippedSilently) {
  ScratchDirectory scratch;
  scratch.makeFile("top");
  for (const char* name : {"locked", "open"}) {
    scratch.makeDir(name);
    scratch.makeFile(std::string(name) + "/inner");
  }
  UnlistableWalker walker;
  walker.unlistable = scratch.at("locked").str() + sys::kPathSeparator;
  EXPECT_FALSE(walker.walk(scratch.path()));
  std::sort(walker.files.begin(), walker.files.end());
  EXPECT_EQ(walker.files,
            (std::vector<std::string>{scratch.at("open/inner").str(), scratch.at("top").str()}));
  ASSERT_NE(walker.failure, nullptr);
  EXPECT_EQ(walker.failure->failures(), 1u);
  EXPECT_EQ(visitedOf(walker).size(), 3u);
}

}  // namespace
}  // namespace tw
