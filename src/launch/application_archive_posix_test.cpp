// The copy of an archive beside the launcher on a disk that fills up: a
// file size limit stands in for the full disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/numbers.h"
#include "launch/application_archive.h"
#include "launch/testing/launch_support.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using testing_support::failureOf;

class ApplicationArchiveCopyTest : public testing_support::LaunchTest {};

TEST_F(ApplicationArchiveCopyTest, ShortWriteReportsTheErrorNumber) {
  scratch_.makeFile("setup/app.jar", std::string(20000, 'x'));
  sys::test_hooks::FileSizeLimit limit;
  ASSERT_TRUE(limit.apply(5000));
  EXPECT_EQ(failureOf([this] { applicationArchive(context_, "app.jar"); }),
            "Error writing file = " + decimal(EFBIG).str() +
                " There may not be enough temporary disk space. Try using -tw:tempdir to use a "
                "temporary directory on a partition with more disk space.");
  EXPECT_EQ(context_.settings.applicationArchivePath, "");
}

}  // namespace
}  // namespace tw
