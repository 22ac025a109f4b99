/*
 * Runs real input files through runInputFile and checks which calls reach the progress display.
 * The fixture writes a launcher file and an input file to temporary paths, and a recording status
 * stands in for the user interface. RUN_INSTRUCTIONS serves as the action because it returns right
 * after the display is set up, with no search or installation.
 */
#include "shell/input_file_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/run_context.h"
#include "core/testing/recording_status.h"
#include "core/testing/test_files.h"
#include "shell/run_modes.h"

namespace tw {
namespace {

using testing_support::tempPath;
using testing_support::writeFile;

class InputFileRunTest : public testing::Test {
 protected:
  void SetUp() override {
    // A launcher without a payload: its index is empty.
    launcher_ = tempPath("plain.exe");
    writeFile(launcher_, "MZ a program without a payload");
    context_.settings.launcherPath = String(launcher_.c_str());
  }
  void TearDown() override {
    // Reading an input file sets the context's log file, so the setting is cleared after each
    // test.
    setLogFile(context_, String());
    std::remove(launcher_.c_str());
    std::remove(input_.c_str());
  }

  // Runs an input file of these lines; returns whether the default run follows.
  bool runInput(const std::string& lines) {
    input_ = tempPath("in.tag");
    writeFile(input_, lines);
    int32_t result = 0;
    bool runDefault = runInputFile(*run_, String(input_.c_str()), result);
    // RUN_INSTRUCTIONS must leave the caller's result as it was.
    EXPECT_EQ(result, 0);
    return runDefault;
  }

  RunContext context_;
  // Declared after context_, which it is built from, and therefore destroyed before it.
  std::unique_ptr<LauncherRun> run_ = std::make_unique<LauncherRun>(context_);
  std::string launcher_;
  std::string input_;
};

TEST_F(InputFileRunTest, ShowProgressAndShowFailMessageDecideTheProgressDisplay) {
  const struct {
    const char* tags;
    std::vector<std::string> display;
    std::vector<int32_t> progress;
  } cases[] = {
      {"SHOW_PROGRESS: 1\n", {"show"}, {0}},
      {"SHOW_PROGRESS: 1\nSHOW_FAIL_MSG: 1\n", {"show"}, {0}},
      {"SHOW_FAIL_MSG: 1\n", {"show"}, {}},
      {"SHOW_PROGRESS: 0\nSHOW_FAIL_MSG: 0\n", {"hide:0"}, {}},
      {"", {"hide:0"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tags);
    // A new run for each case, so that no configuration from the previous input file carries over.
    run_ = std::make_unique<LauncherRun>(context_);
    testing_support::RecordingStatus status{context_};
    EXPECT_TRUE(runInput(std::string("ACTION: RUN_INSTRUCTIONS\n") + c.tags));
    EXPECT_EQ(status.progressDisplay, c.display);
    EXPECT_EQ(status.progress, c.progress);
  }
}

}  // namespace
}  // namespace tw
