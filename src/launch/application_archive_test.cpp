// The copy of an archive beside the launcher when writing it fails: the
// run stops with the message of a full disk, giving the C library's number
// of the failure.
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

class ApplicationArchiveFailureTest : public testing_support::LaunchTest {};

TEST_F(ApplicationArchiveFailureTest, AFailedWriteOrCloseStopsTheRunWithItsNumber) {
  const struct {
    const char* what;
    Operation operation;
    uint32_t error;
    int number;  // in the message
  } cases[] = {
      {"short write", Operation::kFileWrite, sys::kErrorDiskFull, 28},
      {"write refused", Operation::kFileWrite, sys::kErrorAccessDenied, 13},
      {"close reports a lost write", Operation::kFileClose, sys::kErrorDiskFull, 28},
  };
  scratch_.makeFile("setup/app.jar", std::string(100000, 'x'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runSettings.applicationArchivePath = String();
    InjectedFailure failure(c.operation, c.error, 1);
    EXPECT_EQ(failureOf([] { applicationArchive("app.jar"); }),
              "Error writing file = " + decimal(c.number).str() +
                  " There may not be enough temporary disk space. Try using -tw:tempdir to use a "
                  "temporary directory on a partition with more disk space.");
    EXPECT_EQ(failure.failures(), 1u);
    EXPECT_EQ(runSettings.applicationArchivePath, "");
  }
}

TEST_F(ApplicationArchiveFailureTest, AWholeCopyIsTheArchive) {
  const std::string bytes(150001, 'x');  // more than two copy blocks
  scratch_.makeFile("setup/app.jar", bytes);
  const String archive = applicationArchive("app.jar");
  EXPECT_EQ(runSettings.applicationArchivePath, archive);
  EXPECT_EQ(testing_support::readFile(archive), bytes);
}

}  // namespace
}  // namespace tw
