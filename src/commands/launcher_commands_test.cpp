#include "commands/launcher_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/run_configuration.h"
#include "launch/testing/launch_support.h"

namespace tw {
namespace {

using testing_support::EmbeddedFile;
using testing_support::failureOf;

const char kInternalLaunchError[] =
    "ERROR: Unable to launch the internal launch script with the internal JVM file. Either the "
    "launch script or the JVM file is missing from the launcher.";

// LAUNCH and ILAUNCH on a launcher whose launch script runs the Java
// stand-in, which exits with 7 after writing to its error output.
class LaunchCommandTest : public testing_support::LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    program_ = testing_support::installStandIn(scratch_.at("jre"));
    // A fatal assertion here makes the framework skip the test body, but TearDown still runs.
    ASSERT_FALSE(program_.empty());
    (void)sys::setEnvironment("TW_STANDIN_EXIT", "7");
    (void)sys::setEnvironment("TW_STANDIN_STDERR", "failed badly");
    // The space in the argument lets a test see that it is quoted in the logged command line.
    context_.settings.passThroughArgs.append(String("app argument"));
  }
  void TearDown() override {
    (void)sys::removeEnvironment("TW_STANDIN_EXIT");
    (void)sys::removeEnvironment("TW_STANDIN_STDERR");
    LaunchTest::TearDown();
  }

  // The line reads COMMAND: """path"" Main", an outer pair of quotes round the value and a doubled
  // quote on each side of the path.
  std::string launchScript() const { return "COMMAND: \"\"\"" + program_.str() + "\"\" Main\"\n"; }

  // A launcher with the launch script (unless left out) and a descriptor
  // of id 5; the configuration is built from it.
  LauncherCommands& commands(bool withLaunchScript = true) {
    std::vector<EmbeddedFile> files = {{"JVM_HOME: home\n", kJvmDescriptorFile, 5, "a.jvm"}};
    if (withLaunchScript) files.push_back({launchScript(), kLaunchScriptFile, 6, "launch.txt"});
    files.push_back({"archive", kApplicationArchive, 8, "app.jar"});
    useLauncher(files, 0);
    // The configuration points at the payload and the commands are built from both, so a repeated
    // call replaces them in this order.
    configuration_ = std::make_unique<RunConfiguration>(context_, payload_.get());
    configuration_->useEmbeddedTagFiles(*payload_);
    commands_ = std::make_unique<LauncherCommands>(context_, *payload_, *configuration_);
    return *commands_;
  }

  String program_;
  std::unique_ptr<RunConfiguration> configuration_;
  // Declared after configuration_ and so destroyed before it.
  std::unique_ptr<LauncherCommands> commands_;
};

TEST_F(LaunchCommandTest, LaunchRunsTheScriptWithTheDescriptorFile) {
  const String descriptor = scratch_.makeFile("matched.jvm", "JVM_HOME: somewhere\n");
  LaunchResult result = commands().launch(descriptor, 0);
  EXPECT_EQ(result.exitCode, 7);
  EXPECT_EQ(result.errorOutput, "failed badly");
  EXPECT_NE(log_.text().find("Main \"app argument\""), std::string::npos) << log_.text();
  // With 0 seconds no phase is shown and the progress display is just hidden; the next test passes
  // 4 and gets the running phase and "hide:4".
  EXPECT_EQ(status_.phases, std::vector<uint32_t>{});
  EXPECT_EQ(status_.progressDisplay, std::vector<std::string>{"hide:0"});
}

TEST_F(LaunchCommandTest, SecondsShowTheRunningPhase) {
  LaunchResult result = commands().ilaunch(5, 4);
  EXPECT_EQ(result.exitCode, 7);
  EXPECT_EQ(status_.phases, std::vector<uint32_t>{kPhaseRunning});
  EXPECT_EQ(status_.details, std::vector<std::string>{"0:"});
  EXPECT_EQ(status_.progressDisplay, std::vector<std::string>{"hide:4"});
}

TEST_F(LaunchCommandTest, NothingToLaunchGivesMinusOne) {
  const String descriptor = scratch_.makeFile("matched.jvm", "JVM_HOME: somewhere\n");
  // The 3 seconds would show up as a phase or a hide if the display were touched before the
  // missing script is noticed.
  const LaunchResult withoutScript = commands(false).launch(descriptor, 3);
  EXPECT_EQ(withoutScript.exitCode, -1);
  EXPECT_FALSE(withoutScript.launched);
  EXPECT_TRUE(status_.progressDisplay.empty());  // nothing else happens
  EXPECT_EQ(log_.text().find("ERROR"), std::string::npos);

  // In turn: no launch script, an id that no entry has, the id of the launch script and the id of
  // the archive. Only id 5 is a descriptor.
  struct {
    bool withLaunchScript;
    int32_t id;
  } cases[] = {{false, 5}, {true, 99}, {true, 6}, {true, 8}};
  for (const auto& c : cases) {
    // A fresh capture for each case, so the message of an earlier case cannot satisfy the check.
    testing_support::RunLogCapture log{context_};
    LaunchResult result = commands(c.withLaunchScript).ilaunch(c.id, 0);
    EXPECT_EQ(result.exitCode, -1) << c.id;
    EXPECT_FALSE(result.launched) << c.id;
    EXPECT_EQ(result.errorOutput, "") << c.id;
    EXPECT_NE(log.text().find(kInternalLaunchError), std::string::npos) << c.id;
  }
}

TEST_F(LaunchCommandTest, MissingDescriptorFileFails) {
  const String missing = scratch_.at("no-such.jvm");
  // The launch script is present here, so the failure comes from the descriptor file alone.
  EXPECT_EQ(failureOf([&] { commands().launch(missing, 0); }),
            "Unable to load input file: " + missing.str());
}

}  // namespace
}  // namespace tw
