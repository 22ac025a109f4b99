/*
 * Checks the status display through the ui functions that take a run context, and the title
 * decoder directly. The fixture gives each test a fresh display that drives a recording
 * application, so a test can compare both the stored status line and the exact list of calls that
 * reached the application. Many tests clear that list after their setup, which leaves just the
 * calls under test. The decoder tests cover valid, broken and zero escapes and the bytes that come
 * out of the conversion.
 */
#include "shell/status_line_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message_text.h"
#include "core/run_context.h"
#include "core/status_display.h"
#include "shell/launcher_app.h"
#include "shell/testing/status_line_support.h"

namespace tw {
namespace {

// An application object that records every call it receives.
class RecordingApp : public LauncherApp {
 public:
  // Each entry is the call's name, followed by a colon and its text when there is one;
  // showStatusDetail joins its two texts with a bar.
  std::vector<std::string> calls;
  // A test that finds this answer knows that the prompt's result was passed back unchanged.
  std::string promptAnswer = "D:\\jre";

  int32_t run() override { return 0; }
  void showStatus(const String& text) override { record("status", text.str()); }
  void showStatusDetail(const String& mainText, const String& detailText) override {
    record("detail", mainText.str() + "|" + detailText.str());
  }
  void stepProgress(int32_t count) override { record("step", std::to_string(count)); }
  void setProgress(int32_t value) override { record("progress", std::to_string(value)); }
  void showProgressUi() override { record("show-progress", ""); }
  void hideProgressUi(int32_t seconds) override {
    record("hide-progress", std::to_string(seconds));
  }
  bool isProgressUiShown() override { return false; }
  void showMessage(const String& text) override { record("message", text.str()); }
  String getTitle() override { return title_; }
  void setTitle(const String& text) override {
    title_ = text;
    record("title", text.str());
  }
  String promptForDirectory() override {
    record("prompt", "");
    return String(promptAnswer);
  }

 private:
  // An empty text drops the colon too, so an empty status line is recorded as plain "status".
  void record(const char* what, const std::string& text) {
    calls.push_back(text.empty() ? what : std::string(what) + ":" + text);
  }
};

// The English texts of the status line, as the launcher shows them without
// a translation.
const char kSearchingForJava[] = "Searching for Java(tm) Virtual Machine...";
const char kRunningNothing[] = "Running ...";  // phase 3 with an empty title

class UiTest : public testing::Test {
 protected:
  void SetUp() override { testing_support::resetUiState(context_, &app_); }
  // Replaces the display that points at app_, because the support code keeps its display in a
  // static that outlives the fixture.
  void TearDown() override { testing_support::resetUiState(context_, nullptr); }

  RunContext context_;
  RecordingApp app_;
};

TEST_F(UiTest, PhasesShowTheirMainMessageWithTheTitle) {
  app_.setTitle("Demo");
  // Setting the title above was itself recorded, so it is removed before the phases are tried.
  app_.calls.clear();
  const struct {
    uint32_t phase;
    uint32_t id;
    const char* shown;
  } phases[] = {
      {kPhaseInitialising, 2, "Initializing Demo..."},
      {kPhaseSearching, 3, kSearchingForJava},
      {kPhaseNotFound, 6, "Java(tm) Virtual Machine was not found. Demo could not be launched."},
      {kPhaseRunning, 5, "Running Demo..."},
      {kPhasePreparing, 4, "Preparing Java(tm) Virtual Machine..."},
  };
  for (const auto& row : phases) {
    app_.calls.clear();
    uiShowPhase(context_, row.phase);
    EXPECT_EQ(testing_support::statusLine().mainMessageId, static_cast<int32_t>(row.id))
        << "phase " << row.phase;
    // No detail is set in this test, so each phase must reach the application as one showStatus
    // call and not as showStatusDetail.
    EXPECT_EQ(app_.calls, std::vector<std::string>{std::string("status:") + row.shown})
        << "phase " << row.phase;
  }
}

TEST_F(UiTest, PhaseAboveFourClearsTheMainMessageAndShowsAnEmptyLine) {
  // The detail is set on purpose: a phase out of range must show the empty line through showStatus
  // even while a detail is stored.
  uiSetDetail(context_, kDetailVerifying, "C:\\jre");
  uiShowPhase(context_, 1);
  app_.calls.clear();
  uiShowPhase(context_, 7);
  EXPECT_EQ(testing_support::statusLine().mainMessageId, -1);
  EXPECT_EQ(app_.calls, std::vector<std::string>{"status"});
}

TEST_F(UiTest, DetailKindsSetOrClearTheDetailMessage) {
  const struct {
    int32_t kind;
    const char* argument;
    int32_t id;  // detail message id afterwards
    int32_t storedKind;
  } cases[] = {
      {kDetailSearching, "C:\\java", 7, kDetailSearching},
      {kDetailScanning, "", 25, kDetailScanning},
      {kDetailScanning, "C:\\", 25, kDetailScanning},
      {kDetailVerifying, "C:\\jre", 26, kDetailVerifying},
      {kDetailSearching, "", -1, kDetailNone},
      {kDetailVerifying, "", -1, kDetailNone},
      {kDetailNone, "C:\\java", -1, kDetailNone},
      {4, "C:\\java", -1, kDetailNone},
      {-1, "C:\\java", -1, kDetailNone},
  };
  for (const auto& row : cases) {
    // Starting each row from a set detail makes clearing visible; from a fresh state, -1 and
    // kDetailNone would be there already.
    uiSetDetail(context_, kDetailSearching, "before");
    uiSetDetail(context_, row.kind, row.argument);
    EXPECT_EQ(testing_support::statusLine().detailMessageId, row.id)
        << "kind " << row.kind << " '" << row.argument << "'";
    EXPECT_EQ(testing_support::statusLine().detailKind, row.storedKind)
        << "kind " << row.kind << " '" << row.argument << "'";
    // A cleared detail keeps the argument it had.
    EXPECT_EQ(testing_support::statusLine().detailArgument.str(),
              row.id > 0 ? row.argument : "before");
  }
}

// Three calls give two records, since the third has an empty argument, clears the detail and sends
// nothing to the application.
TEST_F(UiTest, SettingADetailShowsItAndClearingShowsNothing) {
  uiShowPhase(context_, 1);
  app_.calls.clear();
  uiSetDetail(context_, kDetailSearching, "C:\\java");
  uiSetDetail(context_, kDetailScanning, "C:\\");
  uiSetDetail(context_, kDetailSearching, "");
  EXPECT_EQ(app_.calls, (std::vector<std::string>{
                            std::string("detail:") + kSearchingForJava + "|Searching for C:\\java",
                            std::string("detail:") + kSearchingForJava +
                                "|Scanning disk(s) for a Java(tm) Virtual Machine...",
                        }));
}

// The phase call alone must repeat the stored detail, so the expected record joins the new main
// message with the old detail.
TEST_F(UiTest, PhaseChangeShowsTheDetailThatIsStillSet) {
  uiShowPhase(context_, 1);
  uiSetDetail(context_, kDetailVerifying, "C:\\jre");
  app_.calls.clear();
  uiShowPhase(context_, 3);
  EXPECT_EQ(app_.calls, std::vector<std::string>{std::string("detail:") + kRunningNothing +
                                                 "|Verifying C:\\jre"});
}

// The saver takes the detail at construction and puts it back when the inner block ends.
TEST_F(UiTest, StatusSaverRestoresTheDetailItRecorded) {
  uiShowPhase(context_, 1);
  uiSetDetail(context_, kDetailSearching, "C:\\java");
  {
    StatusSaver saved(context_);
    uiSetDetail(context_, kDetailVerifying, "C:\\java\\jre");
    // Clearing inside the block leaves the destructor's call as the one record to compare.
    app_.calls.clear();
  }
  EXPECT_EQ(testing_support::statusLine().detailKind, kDetailSearching);
  EXPECT_EQ(testing_support::statusLine().detailArgument.str(), "C:\\java");
  EXPECT_EQ(app_.calls, std::vector<std::string>{std::string("detail:") + kSearchingForJava +
                                                 "|Searching for C:\\java"});
}

// With no detail at construction, the restore is a clear, which changes the state but makes no
// call to the application.
TEST_F(UiTest, StatusSaverWithoutDetailClearsWhatWasSetMeanwhile) {
  uiShowPhase(context_, 1);
  {
    StatusSaver saved(context_);
    uiSetDetail(context_, kDetailVerifying, "C:\\jre");
    app_.calls.clear();
  }
  EXPECT_EQ(testing_support::statusLine().detailMessageId, -1);
  EXPECT_TRUE(app_.calls.empty());
  // Showing the phase again proves the detail is gone: a leftover one would turn this record into
  // a "detail" entry.
  uiShowPhase(context_, 1);
  EXPECT_EQ(app_.calls, std::vector<std::string>{std::string("status:") + kSearchingForJava});
}

// Phase and detail are set before silent mode goes on, so the end of the test can tell that the
// silent calls left them alone. The two hide-progress records have different sources: the 0 comes
// from uiShowProgress, the 3 from uiHideProgress.
TEST_F(UiTest, SilentModeKeepsEverythingButTitleAndHidingFromTheUser) {
  uiShowPhase(context_, 1);
  uiSetDetail(context_, kDetailSearching, "C:\\java");
  context_.settings.silentMode = true;
  app_.calls.clear();

  uiShowPhase(context_, 3);
  uiSetDetail(context_, kDetailVerifying, "C:\\jre");
  uiStep(context_, 2);
  uiSetProgress(context_, 100);
  uiShowMessage(context_, "hello");
  { StatusSaver saved(context_); }
  EXPECT_EQ(uiAskDirectory(context_).str(), "");
  uiShowProgress(context_);
  uiHideProgress(context_, 3);
  uiSetTitle(context_, "T\\u0041");

  EXPECT_EQ(app_.calls,
            (std::vector<std::string>{"hide-progress:0", "hide-progress:3", "title:TA"}));
  // The status-line state is untouched.
  EXPECT_EQ(testing_support::statusLine().mainMessageId, 3);
  EXPECT_EQ(testing_support::statusLine().detailKind, kDetailSearching);
  EXPECT_EQ(testing_support::statusLine().detailArgument.str(), "C:\\java");
}

// Not silent here, so uiShowProgress is recorded as show-progress rather than as a hide with 0
// seconds.
TEST_F(UiTest, OtherFunctionsPassStraightToTheApplication) {
  uiStep(context_, 6);
  uiSetProgress(context_, 0);
  uiShowProgress(context_);
  uiHideProgress(context_, 2);
  uiShowMessage(context_, "2.52");
  EXPECT_EQ(uiAskDirectory(context_).str(), "D:\\jre");
  EXPECT_EQ(app_.calls, (std::vector<std::string>{"step:6", "progress:0", "show-progress",
                                                  "hide-progress:2", "message:2.52", "prompt"}));
}

TEST_F(UiTest, WithoutApplicationNothingFails) {
  // With a null application the support code attaches no display to the context, so this test
  // attaches one of its own to reach the null checks in StatusLineDisplay.
  testing_support::resetUiState(context_, nullptr);
  StatusLineDisplay status(context_, nullptr);
  context_.setDisplay(&status);
  uiShowPhase(context_, 1);
  uiSetDetail(context_, kDetailSearching, "x");
  uiStep(context_, 1);
  uiShowMessage(context_, "x");
  uiSetTitle(context_, "x");
  EXPECT_EQ(uiAskDirectory(context_).str(), "");
  // Phase 1 has message id 3, and it is kept although nothing could show it.
  EXPECT_EQ(status.line().mainMessageId, 3);
  // The local display is about to go out of scope, so the context must stop pointing at it.
  context_.setDisplay(nullptr);
}

// The expected text is put together from before, the converted escaped characters and after, so a
// row doesn't depend on how the platform encodes them.
struct TitleCase {
  const char* title;
  std::u16string escaped;  // the characters the escapes stand for
  const char* before;      // bytes before them
  const char* after;       // bytes after them
};

// In the second row the decoder takes exactly four digits, 0041, and leaves BC as plain text
// although both are hexadecimal digits too. The last row needs its two escapes converted as one
// run, since they form a single character.
TEST(DecodeTitle, EscapesBecomeTheLaunchersText) {
  const TitleCase cases[] = {
      {"Caf\\u00e9", u"\u00e9", "Caf", ""},
      {"\\U0041BC", u"A", "", "BC"},
      {"x\\u00C9\\u00e9y", u"\u00c9\u00e9", "x", "y"},
      {"\\ud83d\\ude00!", u"\U0001F600", "", "!"},
  };
  for (const TitleCase& row : cases) {
    String expected = String(row.before) + sys::textFromUtf16(row.escaped) + row.after;
    EXPECT_EQ(decodeTitle(row.title).str(), expected.str()) << row.title;
  }
  // An escape that ends exactly at the title's end still has the six bytes it needs.
  EXPECT_EQ(decodeTitle("\\U0041").str(), "A");
  EXPECT_EQ(decodeTitle("\\u0041\\u0042").str(), "AB");
}

// Each row fails one condition of an escape: too few bytes, a letter other than u, or a character
// among the four that is no hexadecimal digit. The sign, space and 0x rows guard against a switch
// to a lenient number parser such as strtoul, which accepts those forms. The row with bytes above
// 127 must come through untouched.
TEST(DecodeTitle, BrokenEscapesKeepTheirBytes) {
  const char* const kept[] = {
      "ends in \\u00e", "\\u",     "\\",      "\\x0041",       "C:\\users\\me", "\\u12g4",
      "\\u-001",        "\\u 12a", "\\u0x41", "back\\\\slash", "\xc3\xa9t\xe9", "",
  };
  for (const char* title : kept) EXPECT_EQ(decodeTitle(title).str(), title) << title;
}

// The text after the zero escape is dropped, while the bytes before it are kept.
TEST(DecodeTitle, ZeroCharacterEndsTheTitle) { EXPECT_EQ(decodeTitle("ab\\u0000cd").str(), "ab"); }

TEST(DecodeTitle, ConvertsToUtf8) {
  // Linux and the Windows NT family keep their text in UTF-8.
  EXPECT_EQ(decodeTitle("Caf\\u00e9").str(), "Caf\xc3\xa9");
  EXPECT_EQ(decodeTitle("\\u20ac").str(), "\xe2\x82\xac");
  // The pair d83d, de00 combines to 0x10000 + 0x3d * 0x400 + 0x200 = 0x1f600, which takes four
  // bytes in UTF-8.
  EXPECT_EQ(decodeTitle("\\ud83d\\ude00").str(), "\xf0\x9f\x98\x80");
#ifndef _WIN32
  // The x ends the run, so the first half of a pair is converted alone and becomes a question
  // mark; the next line does the same with a lone second half.
  EXPECT_EQ(decodeTitle("\\ud83dx").str(), "?x");
  EXPECT_EQ(decodeTitle("\\ude00").str(), "?");
#else
  // On Windows the lone half becomes the replacement character U+FFFD, three bytes in UTF-8.
  EXPECT_EQ(decodeTitle("\\ud83dx").str(), "\xef\xbf\xbdx");
#endif
}

}  // namespace
}  // namespace tw
