/*
 * Pins down the exact bytes the console launcher writes, above all where lines break between
 * status lines, progress dots, messages and errors. The first tests call ConsoleLauncher directly;
 * later ones go through the ui functions, which reach the same console by way of the fixture's
 * context. The last tests feed readWord from a string. Much of the expected output depends on
 * state kept between calls, namely the progress value and whether the cursor is at the start of a
 * line, so the order of calls in a test matters.
 */
#include "shell/launcher_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/message_text.h"
#include "core/run_context.h"
#include "shell/status_line_display.h"
#include "shell/testing/status_line_support.h"

namespace tw {
namespace {

// What the console shows while fn runs.
std::string consoleOutput(const std::function<void()>& fn) {
  testing::internal::CaptureStdout();
  fn();
  // Flushed while the capture is still on, so that output still buffered counts as fn's and does
  // not turn up in a later test.
  sys::consoleFlush();
  return testing::internal::GetCapturedStdout();
}

std::string dots(int count) { return std::string(static_cast<size_t>(count), '.'); }

class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override { testing_support::resetUiState(context_, &console_); }
  // Detaches the console from the ui state while it still exists; the fixture's members are
  // destroyed only after TearDown.
  void TearDown() override { testing_support::resetUiState(context_, nullptr); }

  RunContext context_;
  // Holds a reference to context_, so it must be declared after it.
  ConsoleLauncher console_{context_};
};

// A new console does not count as being at the start of a line, so the first status ends a line on
// which nothing was written. Later ones find the line already ended. Of a status detail only the
// second text is printed.
TEST_F(ConsoleTest, FirstStatusLineIsPrecededByAnEmptyLine) {
  EXPECT_EQ(consoleOutput([&] {
              console_.showStatus("one");
              console_.showStatus("two");
              console_.showStatusDetail("main", "detail");
            }),
            "\none\ntwo\ndetail\n");
}

TEST_F(ConsoleTest, DotsBreakAfterEverySeventiethStep) {
  struct Case {
    int steps;
    std::string expected;
  };
  // The break comes with the 70th dot, not before the 71st: 70 steps already end in a line break,
  // and step 71 opens the next line.
  const Case cases[] = {
      {1, "."},
      {69, dots(69)},
      {70, dots(70) + "\n"},
      {71, dots(70) + "\n."},
      {140, dots(70) + "\n" + dots(70) + "\n"},
  };
  for (const Case& row : cases) {
    // A new console for each row, because the step count that decides the breaks runs on from call
    // to call.
    ConsoleLauncher console(context_);
    EXPECT_EQ(consoleOutput([&] { console.stepProgress(row.steps); }), row.expected)
        << row.steps << " steps";
  }
}

TEST_F(ConsoleTest, DotsOneAtATimeBreakLikeABatch) {
  std::string output = consoleOutput([&] {
    for (int i = 0; i < 140; ++i) console_.stepProgress(1);
    console_.showStatus("next");
  });
  // The dots ended the line, so no empty line comes before the status.
  EXPECT_EQ(output, dots(70) + "\n" + dots(70) + "\nnext\n");
}

TEST_F(ConsoleTest, DotsCountOnFromTheProgressValue) {
  std::string output = consoleOutput([&] {
    console_.setProgress(65);
    console_.stepProgress(10);
  });
  // Going from 0 to 65 prints one line break and no dots. Steps 66 to 70 then give five dots and
  // the break due at 70, and steps 71 to 75 five more on the next line.
  EXPECT_EQ(output, "\n" + dots(5) + "\n" + dots(5));
}

TEST_F(ConsoleTest, SetProgressBreaksLines) {
  struct Case {
    const char* name;
    std::function<void(ConsoleLauncher&)> actions;
    std::string expected;
  };
  // setProgress breaks the line when the value rises or when it already stood at 100. From 37 to
  // 100 it rises; a second 100 breaks again because the old value is 100. After 70 dots the line
  // has already ended, so the break for 100 leaves an empty line.
  const Case cases[] = {
      {"0 at the start prints nothing", [](ConsoleLauncher& c) { c.setProgress(0); }, ""},
      {"100 after 37 dots ends the dot line",
       [](ConsoleLauncher& c) {
         c.stepProgress(37);
         c.setProgress(100);
       },
       dots(37) + "\n"},
      {"a second 100 leaves an empty line",
       [](ConsoleLauncher& c) {
         c.stepProgress(37);
         c.setProgress(100);
         c.setProgress(100);
       },
       dots(37) + "\n\n"},
      {"a lower value prints nothing",
       [](ConsoleLauncher& c) {
         c.stepProgress(5);
         c.setProgress(2);
       },
       dots(5)},
      {"the same value prints nothing",
       [](ConsoleLauncher& c) {
         c.stepProgress(5);
         c.setProgress(5);
       },
       dots(5)},
      {"after 70 dots 100 leaves an empty line",
       [](ConsoleLauncher& c) {
         c.stepProgress(70);
         c.setProgress(100);
       },
       dots(70) + "\n\n"},
  };
  for (const Case& row : cases) {
    ConsoleLauncher console(context_);
    EXPECT_EQ(consoleOutput([&] { row.actions(console); }), row.expected) << row.name;
  }
}

TEST_F(ConsoleTest, StatusAfterDotsEndsTheirLineFirst) {
  EXPECT_EQ(consoleOutput([&] {
              console_.showStatus("a");
              console_.stepProgress(3);
              console_.showStatus("b");
            }),
            "\na\n...\nb\n");
}

// Unlike showStatus, showMessage does not end an open line first, so its text follows the dots. It
// does end its own line, and the next status needs no extra break.
TEST_F(ConsoleTest, MessageStaysOnTheLineOfTheDots) {
  EXPECT_EQ(consoleOutput([&] {
              console_.showStatus("a");
              console_.stepProgress(5);
              console_.showMessage("done");
              console_.showStatus("b");
            }),
            "\na\n.....done\nb\n");
}

// A failure message goes to standard error; standard output only has an
// open line of dots ended, so that the message starts a line of its own.
TEST_F(ConsoleTest, ErrorGoesToStandardErrorAndLeavesStandardOutputAlone) {
  struct Case {
    const char* name;
    std::function<void(ConsoleLauncher&)> before;
    std::string output;
  };
  // showError ends a line only when dots are open on it. At the start of a run nothing is open, so
  // the empty line that a first status would bring does not appear, and after 70 dots the break
  // has already been written.
  const Case cases[] = {
      {"at the start of a run", [](ConsoleLauncher&) {}, ""},
      {"after a status line", [](ConsoleLauncher& c) { c.showStatus("a"); }, "\na\n"},
      {"after five dots", [](ConsoleLauncher& c) { c.stepProgress(5); }, dots(5) + "\n"},
      {"after a full line of dots", [](ConsoleLauncher& c) { c.stepProgress(70); },
       dots(70) + "\n"},
      {"after a message", [](ConsoleLauncher& c) { c.showMessage("m"); }, "m\n"},
  };
  for (const Case& row : cases) {
    ConsoleLauncher console(context_);
    testing::internal::CaptureStderr();
    const std::string output = consoleOutput([&] {
      row.before(console);
      console.showError("Error loading launch script.");
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error loading launch script.\n") << row.name;
    EXPECT_EQ(output, row.output) << row.name;
  }
}

// On the console, showing and hiding the progress display only switches a flag; the seconds passed
// to hide have no effect.
TEST_F(ConsoleTest, ProgressDisplayFlagAndTitlePrintNothing) {
  std::string output = consoleOutput([&] {
    EXPECT_FALSE(console_.isProgressUiShown());
    console_.showProgressUi();
    EXPECT_TRUE(console_.isProgressUiShown());
    console_.hideProgressUi(5);
    EXPECT_FALSE(console_.isProgressUiShown());
    console_.setTitle("Demo");
  });
  EXPECT_EQ(output, "");
  EXPECT_EQ(console_.getTitle().str(), "Demo");
}

// The ui functions and the console together.

TEST_F(ConsoleTest, PhaseChangeWithADetailReprintsTheDetail) {
  uiSetTitle(context_, "Demo");
  std::string searching = formatText(3).str();
  std::string verifying = formatText(26, {"C:\\jre"}).str();
  std::string output = consoleOutput([this] {
    uiShowPhase(context_, kPhaseSearching);
    uiSetDetail(context_, kDetailVerifying, "C:\\jre");
    uiStep(context_, 6);
    uiShowPhase(context_, kPhaseRunning);
  });
  // The second phase change prints the detail that is still set instead of a text of its own,
  // after ending the line of six dots.
  EXPECT_EQ(output, "\n" + searching + "\n" + verifying + "\n......\n" + verifying + "\n");
}

TEST_F(ConsoleTest, StatusSaverPrintsTheSavedDetailAgain) {
  std::string searching = formatText(7, {"C:\\java"}).str();
  std::string verifying = formatText(26, {"C:\\java\\bin"}).str();
  std::string output = consoleOutput([this] {
    uiShowPhase(context_, kPhaseSearching);
    uiSetDetail(context_, kDetailSearching, "C:\\java");
    {
      // Leaving this block restores the detail saved here. The restored text is printed as a new
      // status line, so the two open dots are ended first.
      StatusSaver saved(context_);
      uiSetDetail(context_, kDetailVerifying, "C:\\java\\bin");
      uiStep(context_, 2);
    }
  });
  EXPECT_EQ(output, "\n" + formatText(3).str() + "\n" + searching + "\n" + verifying + "\n..\n" +
                        searching + "\n");
}

TEST_F(ConsoleTest, ClearingTheDetailPrintsNothing) {
  std::string output = consoleOutput([this] {
    uiShowPhase(context_, kPhaseSearching);
    uiSetDetail(context_, kDetailSearching, "C:\\java");
    uiSetDetail(context_, kDetailSearching, "");
    uiShowPhase(context_, kPhaseSearching);
    uiShowPhase(context_, 9);
  });
  std::string searching = formatText(3).str();
  // Clearing the detail adds nothing, but the next phase change then prints the phase text again
  // rather than the detail. Phase 9 gives an empty status line, hence the second line break at the
  // end.
  EXPECT_EQ(output, "\n" + searching + "\n" + formatText(7, {"C:\\java"}).str() + "\n" + searching +
                        "\n\n");
}

TEST_F(ConsoleTest, SilentModePrintsNothing) {
  context_.settings.silentMode = true;
  // Errors go to standard error, so silence has to be checked on both streams.
  testing::internal::CaptureStderr();
  std::string output = consoleOutput([this] {
    uiShowPhase(context_, kPhaseSearching);
    uiSetDetail(context_, kDetailSearching, "C:\\java");
    uiStep(context_, 100);
    uiSetProgress(context_, 100);
    uiShowMessage(context_, "hello");
    uiShowError(context_, "failed");
    uiShowProgress(context_);
    uiHideProgress(context_, 0);
    EXPECT_EQ(uiAskDirectory(context_).str(), "");
    uiSetTitle(context_, "Demo");
  });
  EXPECT_EQ(output, "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The title is still passed on in silent mode, as setting it prints nothing.
  EXPECT_EQ(console_.getTitle().str(), "Demo");
}

// readWord on a string instead of the console.
struct Input {
  std::string bytes;
  // Kept between calls, so a second readWord goes on where the first one stopped.
  size_t position = 0;
  static int next(void* context) {
    Input* input = static_cast<Input*>(context);
    if (input->position >= input->bytes.size()) return -1;
    // Converted through unsigned char: where char is signed, a byte 0xFF would otherwise come out
    // as -1 and look like the end of the input.
    return static_cast<unsigned char>(input->bytes[input->position++]);
  }
};

TEST(ReadWord, ReadsOneWordAfterLeadingWhiteSpace) {
  const struct {
    const char* input;
    const char* word;
  } cases[] = {
      {"C:\\jre\n", "C:\\jre"}, {"  \t\r\n C:\\jre rest", "C:\\jre"},       {"", ""},
      {" \n\t ", ""},           {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
  };
  for (const auto& row : cases) {
    Input input{row.input};
    EXPECT_EQ(readWord(Input::next, &input, 1024).str(), row.word) << row.input;
  }
}

TEST(ReadWord, CutsAnOverlongWordAndDropsTheRest) {
  Input input{std::string(5000, 'a') + " next"};
  // A buffer of 1024 keeps 1023 bytes. The other 3977 and the space after them are read as well,
  // so the next call starts at "next" and not in the middle of the long word.
  EXPECT_EQ(readWord(Input::next, &input, 1024).str(), std::string(1023, 'a'));
  EXPECT_EQ(readWord(Input::next, &input, 1024).str(), "next");

  Input exact{std::string(1023, 'b')};
  EXPECT_EQ(readWord(Input::next, &exact, 1024).str(), std::string(1023, 'b'));

  // With a buffer of 1 there is no room for a single byte: the word is read to its end and comes
  // back empty.
  Input tiny{"abc"};
  EXPECT_EQ(readWord(Input::next, &tiny, 1).str(), "");
}

}  // namespace
}  // namespace tw
