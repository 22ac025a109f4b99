/*
 * The tests run the temporary area on a scratch directory: how the base directory is chosen and
 * checked, how names are made and recorded for removal, and how entries are taken off the lists
 * again. Failures of the system call that makes names are injected, and the pauses between
 * attempts are counted; both hooks are set up before the call under test. A request that fails
 * must leave the removal lists as they were. The last test compares list entries only and needs no
 * files.
 */
#include "files/temp_area.h"

#include <gtest/gtest.h>

#include <string>

#include "base/exceptions.h"
#include "core/message_text.h"
#include "core/run_context.h"
#include "core/testing/scratch_directory.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using sys::test_hooks::InjectedFailure;
using sys::test_hooks::Operation;
using sys::test_hooks::SkippedSleeps;
using testing_support::ScratchDirectory;

// Each test starts with empty removal lists and the base directory unset.
class TempAreaTest : public ::testing::Test {
 protected:
  RunContext context_;
  ScratchDirectory scratch;
};

// LRE, one to four hex digits, .TMP (Wine writes both in lower case).
bool isTempName(const std::string& name) {
  // Three characters of prefix, one to four digits and four of extension give 8 to 11; LRE5.TMP
  // has 8. The length check must come first, since the substr below counts back from the end.
  if (name.size() < 8 || name.size() > 11 || name.compare(0, 3, "LRE") != 0) return false;
  std::string extension = name.substr(name.size() - 4);
  if (extension != ".TMP" && extension != ".tmp") return false;
  for (size_t i = 3; i < name.size() - 4; ++i) {
    char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string nameOf(const String& path) {
  uint32_t separator = path.rfind(sys::kPathSeparator);
  return path.substr(separator + 1).str();
}

TEST_F(TempAreaTest, BaseDirectoryDefaultsToTheSystemTemporaryPath) {
  String systemPath;
  ASSERT_TRUE(sys::tempPath(systemPath).ok());
  EXPECT_EQ(baseTempDir(context_), systemPath);
  // The first call stores the system path in the option, so later calls in a run start from that
  // value.
  EXPECT_EQ(context_.settings.tempDirOption, systemPath);
  EXPECT_EQ(systemPath.at(systemPath.length() - 1), sys::kPathSeparator);
}

TEST_F(TempAreaTest, UnusableBaseDirectoryFailsWithItsNameAsTyped) {
  scratch.makeFile("plain");
  for (const std::string name : {"missing", "plain", "missing/below/"}) {
    SCOPED_TRACE(name);
    context_.settings.tempDirOption = scratch.at(name);
    try {
      // newTempDir asks for the base directory before any name, so the failure carries text 36 and
      // not the message about GetTempFileName.
      newTempDir(context_);
      FAIL() << "no exception";
    } catch (const LauncherException& failure) {
      EXPECT_EQ(failure.message(), formatText(36, {scratch.at(name).cStr()}));
      EXPECT_NE(failure.message().find("as the temp directory"), String::npos);
    }
    EXPECT_EQ(context_.settings.tempDirOption, scratch.at(name));  // nothing added or removed
    EXPECT_EQ(context_.removals.directories.count(), 0);
  }
}

TEST_F(TempAreaTest, BaseDirectoryIsCheckedOnEveryCall) {
  String base = scratch.makeDir("base");
  context_.settings.tempDirOption = base;
  EXPECT_EQ(baseTempDir(context_), base);
  (void)sys::removeDirectory(base);
  // The option is still set; only the check for a directory, made again on this call, can notice
  // that it has gone.
  EXPECT_THROW(baseTempDir(context_), LauncherException);
}

TEST_F(TempAreaTest, NewDirectoriesAreUniqueRecordedAndNamedLikeTemporaryFiles) {
  context_.settings.tempDirOption = scratch.path();
  String first = newTempDir(context_);
  String second = newTempDir(context_);
  EXPECT_NE(first, second);
  for (const String& made : {first, second}) {
    // The separator is part of the comparison, so a neighbour whose name only begins like the
    // scratch directory would not pass.
    EXPECT_EQ(made.substr(0, scratch.path().length() + 1),
              scratch.path() + String(1, sys::kPathSeparator));
    EXPECT_TRUE(isTempName(nameOf(made))) << made.str();
    EXPECT_TRUE(sys::isDirectory(made));
  }
  ASSERT_EQ(context_.removals.directories.count(), 2);
  EXPECT_EQ(context_.removals.directories.at(0), first);
  EXPECT_EQ(context_.removals.directories.at(1), second);
  EXPECT_EQ(context_.removals.files.count(), 0);
}

TEST_F(TempAreaTest, NewFileIsEmptyAndRecorded) {
  context_.settings.tempDirOption = scratch.path();
  String file = newTempFile(context_);
  EXPECT_TRUE(testing_support::exists(file));
  EXPECT_FALSE(sys::isDirectory(file));
  EXPECT_EQ(testing_support::readFile(file), "");
  ASSERT_EQ(context_.removals.files.count(), 1);
  EXPECT_EQ(context_.removals.files.at(0), file);
}

// A scanner holding the name the system tried answers access denied for a
// while: the name is asked for again after a pause.
TEST_F(TempAreaTest, AccessDeniedIsWaitedOutAndTheNameStillMade) {
  context_.settings.tempDirOption = scratch.path();
  // Both functions go through one retry loop, so files and directories must show the same counts.
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "directory" : "file");
    context_.removals.directories.clear();
    context_.removals.files.clear();
    SkippedSleeps sleeps;
    // The first three calls fail and the fourth gets through: 4 calls, 3 pauses, 3 * 200 = 600 ms.
    InjectedFailure denied(Operation::kTempFileName, sys::kErrorAccessDenied, 3);
    String made = directory ? newTempDir(context_) : newTempFile(context_);
    EXPECT_EQ(denied.calls(), 4u);
    EXPECT_EQ(sleeps.count(), 3u);
    EXPECT_EQ(sleeps.totalMilliseconds(), 3u * kTempNameRetryMilliseconds);
    EXPECT_TRUE(isTempName(nameOf(made))) << made.str();
    EXPECT_EQ(sys::isDirectory(made), directory);
    EXPECT_EQ((directory ? context_.removals.directories : context_.removals.files).count(), 1);
  }
}

TEST_F(TempAreaTest, GivesUpAfterTheRetriesOfAccessDenied) {
  context_.settings.tempDirOption = scratch.path();
  SkippedSleeps sleeps;
  // One more failure than the retries: a name would come at the next call.
  InjectedFailure denied(Operation::kTempFileName, sys::kErrorAccessDenied, kTempNameRetries + 1);
  try {
    newTempFile(context_);
    FAIL() << "no exception";
  } catch (const LauncherException& failure) {
    EXPECT_EQ(failure.message(),
              "GetTempFileName failed  ==>  " + systemErrorText(sys::kErrorAccessDenied));
  }
  // The first call and 25 retries make 26. The last failure throws before it would sleep, which
  // leaves 25 pauses of 200 ms, 5000 ms in all.
  EXPECT_EQ(denied.calls(), kTempNameRetries + 1);
  EXPECT_EQ(sleeps.totalMilliseconds(), uint64_t{kTempNameRetries} * kTempNameRetryMilliseconds);
  // The file is registered only after its name has been made, so the exception leaves nothing to
  // remove.
  EXPECT_EQ(context_.removals.files.count(), 0);
}

TEST_F(TempAreaTest, OtherFailuresOfTheNameAreNotRetried) {
  context_.settings.tempDirOption = scratch.path();
  // kErrorFileExists: every name is taken by something the run did not make.
  for (const uint32_t error : {sys::kErrorDiskFull, sys::kErrorPathNotFound,
                               sys::kErrorSharingViolation, sys::kErrorFileExists}) {
    SCOPED_TRACE(error);
    SkippedSleeps sleeps;
    // Only one call is set to fail, so a retry would succeed and run into the FAIL below.
    InjectedFailure failing(Operation::kTempFileName, error, 1);
    try {
      newTempDir(context_);
      FAIL() << "no exception";
    } catch (const LauncherException& failure) {
      EXPECT_EQ(failure.message(), "GetTempFileName failed  ==>  " + systemErrorText(error));
    }
    EXPECT_EQ(failing.calls(), 1u);
    EXPECT_EQ(sleeps.count(), 0u);
    EXPECT_EQ(context_.removals.directories.count(), 0);
  }
}

TEST_F(TempAreaTest, ForgettingRemovesTheFirstEntryEqualIgnoringCase) {
  struct Case {
    const char* name;
    std::vector<const char*> recorded;
    const char* forgotten;
    std::vector<const char*> left;
  };
  // Lengths are compared before letters, so C:\T\A does not match C:\T\AB. Of two equal entries
  // the first goes and the rest keep their order: A, B, A becomes B, A.
  const Case cases[] = {
      {"other case",
       {"C:\\T\\LRE1.TMP", "C:\\T\\LRE2.TMP"},
       "c:\\t\\lre1.tmp",
       {"C:\\T\\LRE2.TMP"}},
      {"not recorded", {"C:\\T\\LRE1.TMP"}, "C:\\T\\LRE9.TMP", {"C:\\T\\LRE1.TMP"}},
      {"recorded twice",
       {"C:\\T\\A", "C:\\T\\B", "C:\\T\\A"},
       "C:\\T\\A",
       {"C:\\T\\B", "C:\\T\\A"}},
      {"prefix only", {"C:\\T\\AB"}, "C:\\T\\A", {"C:\\T\\AB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (StringList* list : {&context_.removals.files, &context_.removals.directories}) {
      list->clear();
      for (const char* path : c.recorded) list->append(String(path));
      if (list == &context_.removals.files) {
        forgetTempFile(context_, c.forgotten);
      } else {
        forgetTempDir(context_, c.forgotten);
      }
      // ASSERT ends the test on a wrong count, so that the loop below does not read past the end
      // of a shorter list.
      ASSERT_EQ(list->count(), static_cast<int32_t>(c.left.size()));
      for (size_t i = 0; i < c.left.size(); ++i) {
        EXPECT_EQ(list->at(static_cast<int32_t>(i)), c.left[i]);
      }
    }
  }
}

}  // namespace
}  // namespace tw
