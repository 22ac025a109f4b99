// The run's application archive: extracted from the payload or copied
// from beside the launcher once per run, and when writing the copy fails,
// the run stops with the message of a full disk, giving the C library's
// number of the failure.
#include "launch/application_archive.h"

#include <gtest/gtest.h>

#include <string>

#include "base/numbers.h"
#include "launch/testing/launch_support.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using sys::test_hooks::InjectedFailure;
using sys::test_hooks::Operation;
using testing_support::failureOf;

// Two names for the same fixture, so that the failure and whole-copy tests are grouped apart from
// the others.
class ApplicationArchiveFailureTest : public testing_support::LaunchTest {};
class ApplicationArchiveTest : public testing_support::LaunchTest {};

// A failed write and a failed close must both end in the same message, and neither may leave a
// path in the settings.
TEST_F(ApplicationArchiveFailureTest, AFailedWriteOrCloseStopsTheRunWithItsNumber) {
  const struct {
    const char* what;
    Operation operation;
    // The platform's error code that is injected. The message shows its C library counterpart
    // instead: a full disk gives 28 and a refused access 13.
    uint32_t error;
    int number;  // in the message
  } cases[] = {
      {"short write", Operation::kFileWrite, sys::kErrorDiskFull, 28},
      {"write refused", Operation::kFileWrite, sys::kErrorAccessDenied, 13},
      {"close reports a lost write", Operation::kFileClose, sys::kErrorDiskFull, 28},
  };
  // More than one copy block of 65536 bytes, so a whole copy would need a second round.
  scratch_.makeFile("setup/app.jar", std::string(100000, 'x'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A path left in the settings would be returned at once, without any copying for the injected
    // failure to hit.
    context_.settings.applicationArchivePath = String();
    InjectedFailure failure(c.operation, c.error, 1);
    EXPECT_EQ(failureOf([this] { applicationArchive(context_, "app.jar"); }),
              "Error writing file = " + decimal(c.number).str() +
                  " There may not be enough temporary disk space. Try using -tw:tempdir to use a "
                  "temporary directory on a partition with more disk space.");
    // Proves that the injected failure was really met, and met once.
    EXPECT_EQ(failure.failures(), 1u);
    EXPECT_EQ(context_.settings.applicationArchivePath, "");
  }
}

// 150001 bytes are two blocks of 65536 and a rest of 18929, so the copy has to continue at the
// right position and also write the short last block.
TEST_F(ApplicationArchiveFailureTest, AWholeCopyIsTheArchive) {
  const std::string bytes(150001, 'x');  // more than two copy blocks
  scratch_.makeFile("setup/app.jar", bytes);
  const String archive = applicationArchive(context_, "app.jar");
  EXPECT_EQ(context_.settings.applicationArchivePath, archive);
  EXPECT_EQ(testing_support::readFile(archive), bytes);
}

// The two application archives are extracted into one directory and the later entry, app.jar,
// becomes the result; the classpath archive between them is passed over. The repeated calls return
// the stored path and make no further directory.
TEST_F(ApplicationArchiveTest, EmbeddedArchiveIsExtractedOncePerRun) {
  useLauncher({{"first", kApplicationArchive, 1, "old.jar"},
               {"lib", kClasspathArchive, 2, "lib.jar"},
               {"second", kApplicationArchive, 3, "app.jar"}},
              0);
  const String archive = applicationArchive(context_, payload_.get());
  ASSERT_EQ(tempDirs().size(), 1u);
  EXPECT_EQ(archive, joinPath(String(tempDirs()[0].c_str()), "app.jar"));  // the last one wins
  EXPECT_EQ(testing_support::readFile(archive), "second");
  EXPECT_EQ(applicationArchive(context_, payload_.get()), archive);
  // No other.jar was created, so this succeeds only because the stored path is returned before the
  // name is used.
  EXPECT_EQ(applicationArchive(context_, "other.jar"),
            archive);  // both forms share the one archive
  EXPECT_EQ(tempDirs().size(), 1u);
}

// Neither call finds an archive, so the setting stays empty and the second call does not return
// early. Each makes a directory of its own, hence two, even for the null payload.
TEST_F(ApplicationArchiveTest, WithoutAnArchiveEveryCallTriesAgain) {
  EXPECT_EQ(applicationArchive(context_, payload_.get()), "");
  EXPECT_EQ(applicationArchive(context_, nullptr), "");
  EXPECT_EQ(tempDirs().size(), 2u);
}

TEST_F(ApplicationArchiveTest, ArchiveBesideTheLauncherIsCopied) {
  std::string content;
  // Counting numbers, 0,1,2, and so on, make the content differ along its length, so bytes that
  // are lost or out of place would show in the comparison.
  for (int i = 0; content.size() < 10000; ++i) content += std::to_string(i) + ",";
  scratch_.makeDir("setup/lib");
  scratch_.makeFile("setup/lib/app.jar", content);
  for (const char* name : {"lib/app.jar", "lib\\app.jar"}) {
    // Index 3 is the separator right after lib, which tells the two spellings apart.
    if (!testing_support::kWindows && name[3] == '\\') continue;  // not a separator on Linux
    context_.settings.applicationArchivePath = String();
    // Emptied together with the stored path, so that the second spelling starts afresh and the
    // counts below cover one directory.
    context_.removals.directories.clear();
    const String archive = applicationArchive(context_, name);
    ASSERT_EQ(tempDirs().size(), 1u) << name;
    EXPECT_EQ(archive, joinPath(String(tempDirs()[0].c_str()), "app.jar"));
    EXPECT_EQ(testing_support::readFile(archive), content);
    EXPECT_EQ(applicationArchive(context_, name), archive);
    EXPECT_EQ(tempDirs().size(), 1u);
  }
}

// An archive that cannot be opened is no error for the run: the call returns an empty path and
// logs a warning with the full source path, and nothing is thrown.
TEST_F(ApplicationArchiveTest, MissingArchiveBesideTheLauncherGivesNothing) {
  EXPECT_EQ(applicationArchive(context_, "missing.jar"), "");
  EXPECT_NE(
      log_.text().find("WARNING: The application archive " +
                       joinPath(scratch_.at("setup"), "missing.jar").str() + " cannot be opened."),
      std::string::npos)
      << log_.text();
}

}  // namespace
}  // namespace tw
