#include "commands/jvm_installation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instructions/variables.h"
#include "launch/testing/launch_support.h"

namespace tw {
namespace {

using testing_support::EmbeddedFile;
using testing_support::failureOf;
using testing_support::kWindows;
using testing_support::readFile;

const char* const kInstallerName = kWindows ? "twinstaller.exe" : "twinstaller";

// A program the build puts beside the test program.
String builtProgram(const char* name) { return joinPath(directoryOf(sys::moduleFileName()), name); }

// INSTALL_JVM with the test installer of tests/support as the launcher's
// installer entry: it installs the Java stand-in and a "jvm" descriptor
// into its working directory.
class InstallJvmTest : public testing_support::LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    (void)sys::setEnvironment("TW_INSTALLER_JAVA", builtProgram(kWindows ? "java.exe" : "java"));
  }
  void TearDown() override {
    (void)sys::removeEnvironment("TW_INSTALLER_JAVA");
    (void)sys::removeEnvironment("TW_INSTALLER_EXIT");
    (void)sys::removeEnvironment("TW_INSTALLER_NO_DESCRIPTOR");
    LaunchTest::TearDown();
  }

  // A launcher whose payload holds installer as its entry of type 4
  // (behind another entry, so that the search by position shows).
  void useInstaller(const std::string& installer) {
    useLauncher({{"archive", kApplicationArchive, 1, "app.jar"},
                 {installer, kJvmInstaller, 2, kInstallerName}},
                0);
  }
  void useTestInstaller() { useInstaller(readFile(builtProgram(kInstallerName))); }
};

TEST_F(InstallJvmTest, ModesZeroAndOneInstallIntoANewTemporaryDirectory) {
  const struct {
    int32_t mode;
    std::vector<std::string> display;
    std::vector<uint32_t> phases;
  } cases[] = {
      {0, {"hide:0"}, {}},
      {1, {"show"}, {kPhasePreparing}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    useTestInstaller();
    testing_support::RecordingStatus status{context_};
    context_.removals.directories.clear();
    installJvmCommand(context_, *payload_, c.mode);

    ASSERT_EQ(tempDirs().size(), 1u);
    const String destination(tempDirs()[0].c_str());
    const String descriptor = joinPath(destination, "jvm");
    EXPECT_EQ(getNumberVariable(context_, 1), 1);
    EXPECT_EQ(getStringVariable(context_, 1), descriptor);
    TagFile jvm(descriptor);
    EXPECT_EQ(jvm.value("DESC", 0), "Installed test JVM");
    EXPECT_EQ(jvm.value("JVM_HOME", 0), destination);
    EXPECT_EQ(jvm.value("JVM_FILE", 0), descriptor);
    EXPECT_EQ(jvm.value("JVM_TEMP", 0), "1");
    EXPECT_TRUE(
        testing_support::exists(joinPath(destination, kWindows ? "bin\\java.exe" : "bin/java")));
    EXPECT_FALSE(testing_support::exists(joinPath(destination, kInstallerName)))
        << "the extracted installer is deleted after its run";
    EXPECT_EQ(status.progressDisplay, c.display);
    EXPECT_EQ(status.phases, c.phases);
    EXPECT_EQ(status.directoryQuestions, 0);
  }
}

TEST_F(InstallJvmTest, ModeTwoInstallsIntoTheChosenDirectoryWhichStays) {
  useTestInstaller();
  status_.directoryAnswer = scratch_.makeDir("chosen").str();
  installJvmCommand(context_, *payload_, 2);

  const String descriptor = scratch_.at("chosen/jvm");
  EXPECT_EQ(status_.directoryQuestions, 1);
  EXPECT_EQ(getNumberVariable(context_, 1), 1);
  EXPECT_EQ(getStringVariable(context_, 1), descriptor);
  EXPECT_EQ(TagFile(descriptor).value("JVM_TEMP", 0), "1");
  EXPECT_TRUE(tempDirs().empty()) << "a chosen directory is not the launcher's to remove";
  EXPECT_FALSE(testing_support::exists(scratch_.at(std::string("chosen/") + kInstallerName)));
}

TEST_F(InstallJvmTest, ModeTwoWithoutAnAnswerInstallsNothing) {
  // Silent mode answers the prompt with an empty text.
  useTestInstaller();
  setStringVariable(context_, 1, "left from before");
  setNumberVariable(context_, 1, 1);
  installJvmCommand(context_, *payload_, 2);
  EXPECT_EQ(getNumberVariable(context_, 1), 0);
  EXPECT_EQ(getStringVariable(context_, 1), "");
  EXPECT_TRUE(tempDirs().empty());
  EXPECT_EQ(log_.text().find("ERROR"), std::string::npos);
}

TEST_F(InstallJvmTest, WhatTheInstallerLeavesDecides) {
  // The installer's exit code is not looked at; only its descriptor counts.
  const struct {
    const char* exitCode;
    bool descriptor;
  } cases[] = {{"3", true}, {"0", false}, {"1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.exitCode) + (c.descriptor ? " with jvm" : " without jvm"));
    useTestInstaller();
    testing_support::RunLogCapture log{context_};
    (void)sys::setEnvironment("TW_INSTALLER_EXIT", c.exitCode);
    if (c.descriptor) {
      (void)sys::removeEnvironment("TW_INSTALLER_NO_DESCRIPTOR");
    } else {
      (void)sys::setEnvironment("TW_INSTALLER_NO_DESCRIPTOR", "1");
    }
    installJvmCommand(context_, *payload_, 0);
    EXPECT_EQ(getNumberVariable(context_, 1), c.descriptor ? 1 : 0);
    EXPECT_EQ(getStringVariable(context_, 1).empty(), !c.descriptor);
    const bool missingLogged =
        log.text().find("ERROR: Invalid bundled JVM. Missing 'jvm' file.") != std::string::npos;
    EXPECT_EQ(missingLogged, !c.descriptor) << log.text();
  }
}

TEST_F(InstallJvmTest, ALauncherWithoutInstallerFails) {
  useLauncher({{"archive", kApplicationArchive, 1, "app.jar"}}, 0);
  EXPECT_EQ(failureOf([&] { installJvmCommand(context_, *payload_, 0); }),
            "No JVM installer was included in the launcher.");
  EXPECT_TRUE(tempDirs().empty());
}

TEST_F(InstallJvmTest, AnInstallerThatCannotStartFailsAndIsDeleted) {
  useInstaller("this is no program");
  EXPECT_NE(failureOf([&] { installJvmCommand(context_, *payload_, 0); }), "no failure");
  ASSERT_EQ(tempDirs().size(), 1u);
  EXPECT_FALSE(testing_support::exists(joinPath(String(tempDirs()[0].c_str()), kInstallerName)));
  EXPECT_EQ(getNumberVariable(context_, 1), 0);
}

}  // namespace
}  // namespace tw
