#include "launch/application_archive.h"

#include <gtest/gtest.h>

#include <string>

#include "launch/testing/launch_support.h"

namespace tw {
namespace {

class ApplicationArchiveTest : public testing_support::LaunchTest {};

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
  EXPECT_EQ(applicationArchive(context_, "other.jar"),
            archive);  // both forms share the one archive
  EXPECT_EQ(tempDirs().size(), 1u);
}

TEST_F(ApplicationArchiveTest, WithoutAnArchiveEveryCallTriesAgain) {
  EXPECT_EQ(applicationArchive(context_, payload_.get()), "");
  EXPECT_EQ(applicationArchive(context_, nullptr), "");
  EXPECT_EQ(tempDirs().size(), 2u);
}

TEST_F(ApplicationArchiveTest, ArchiveBesideTheLauncherIsCopied) {
  std::string content;
  for (int i = 0; content.size() < 10000; ++i) content += std::to_string(i) + ",";
  scratch_.makeDir("setup/lib");
  scratch_.makeFile("setup/lib/app.jar", content);
  for (const char* name : {"lib/app.jar", "lib\\app.jar"}) {
    if (!testing_support::kWindows && name[3] == '\\') continue;  // not a separator on Linux
    context_.settings.applicationArchivePath = String();
    context_.removals.directories.clear();
    const String archive = applicationArchive(context_, name);
    ASSERT_EQ(tempDirs().size(), 1u) << name;
    EXPECT_EQ(archive, joinPath(String(tempDirs()[0].c_str()), "app.jar"));
    EXPECT_EQ(testing_support::readFile(archive), content);
    EXPECT_EQ(applicationArchive(context_, name), archive);
    EXPECT_EQ(tempDirs().size(), 1u);
  }
}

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
