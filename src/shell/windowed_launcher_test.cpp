#include "shell/windowed_launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message_text.h"
#include "core/run_context.h"
#include "platform/desktop.h"
#include "shell/status_line_display.h"

namespace tw {
namespace {

// A desktop that records what it is asked to show, one line per call.
class FakeDesktop : public sys::Desktop {
 public:
  std::vector<std::string> calls;
  std::string folderAnswer = "D:\\jre";

  void showMessageBox(const sys::MessageBoxText& box) override {
    calls.push_back("box:" + box.title.str() + "|" + box.text.str() + (box.error ? "|error" : "") +
                    (box.downloadAddress.empty() ? "" : "|download " + box.downloadAddress.str()));
  }
  void openProgressWindow(const String& title, const String& cancelText,
                          uint32_t delayMilliseconds) override {
    open_ = true;
    calls.push_back("open:" + title.str() + "|" + cancelText.str() + "|" +
                    std::to_string(delayMilliseconds));
  }
  void updateProgressWindow(const String& mainText, const String& detailText,
                            int32_t position) override {
    calls.push_back("update:" + mainText.str() + "|" + detailText.str() + "|" +
                    std::to_string(position));
  }
  void closeProgressWindow(uint32_t delayMilliseconds) override {
    open_ = false;
    calls.push_back("close:" + std::to_string(delayMilliseconds));
  }
  bool progressWindowOpen() const override { return open_; }
  String chooseFolder(const String& prompt) override {
    calls.push_back("folder:" + prompt.str());
    return String(folderAnswer.c_str());
  }
  void showSplash(const String& bitmap, uint32_t timeoutSeconds) override {
    splash_ = true;
    calls.push_back("splash:" + std::to_string(bitmap.length()) + "|" +
                    std::to_string(timeoutSeconds));
  }
  // Recorded only while a splash shows, as only then it changes the screen.
  void closeSplash() override {
    if (splash_) calls.push_back("splash-close");
    splash_ = false;
  }

 private:
  bool open_ = false;
  bool splash_ = false;
};

class WindowedLauncherTest : public ::testing::Test {
 protected:
  WindowedLauncherTest() : app(context, desktop), status(context, &app) {
    context.settings.launcherPath = "C:\\apps\\Demo Tool.exe";
  }

  std::vector<std::string> takeCalls() {
    std::vector<std::string> taken;
    taken.swap(desktop.calls);
    return taken;
  }

  RunContext context;
  FakeDesktop desktop;
  WindowedLauncher app;
  StatusLineDisplay status;
};

// The window exists only between showing and hiding the progress display;
// status lines and steps before and after it go nowhere.
TEST_F(WindowedLauncherTest, TheProgressWindowShowsTheStatusWhileItIsWanted) {
  status.setTitle("Demo");
  status.showPhase(kPhaseSearching);
  status.step(2);
  EXPECT_TRUE(takeCalls().empty());

  status.showProgress();
  EXPECT_EQ(takeCalls(),
            (std::vector<std::string>{"open:Demo|Cancel|500",
                                      "update:Searching for Java(tm) Virtual Machine...||2"}));

  status.setDetail(kDetailVerifying, "C:\\jre");
  status.step(6);
  status.hideProgress(3);
  status.showPhase(kPhaseRunning);
  status.step(1);
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{
                             "update:Searching for Java(tm) Virtual Machine...|Verifying C:\\jre|2",
                             "update:Searching for Java(tm) Virtual Machine...|Verifying C:\\jre|8",
                             "close:3000"}));
  EXPECT_FALSE(app.isProgressUiShown());
}

TEST_F(WindowedLauncherTest, HidingAProgressDisplayThatIsNotShownClosesNothing) {
  status.hideProgress(0);
  EXPECT_TRUE(takeCalls().empty());
  status.showProgress();
  status.hideProgress(0);
  EXPECT_EQ(takeCalls().back(), "close:0");
}

// Silent mode hides the progress display and shows no message box or
// folder dialog: the window never opens.
TEST_F(WindowedLauncherTest, SilentRunsShowNoWindowAtAll) {
  context.settings.silentMode = true;
  status.showProgress();
  status.showPhase(kPhaseSearching);
  status.showMessage("No JVM.");
  EXPECT_EQ(status.askDirectory(), String());
  EXPECT_TRUE(takeCalls().empty());
}

TEST_F(WindowedLauncherTest, MessagesAreErrorBoxesTitledWithTheRun) {
  status.showMessage("Error loading launch script.");
  status.setTitle("Caf\\u00e9");
  status.showMessage("Canceled by the user.");
  const String title = app.getTitle();
  EXPECT_EQ(takeCalls(),
            (std::vector<std::string>{"box:Demo Tool|Error loading launch script.|error",
                                      "box:" + title.str() + "|Canceled by the user.|error"}));
  EXPECT_NE(title.str(), "Caf\\u00e9");  // the escape was decoded
}

// The no-JVM message gets the download button only when there is an
// address to open; silent mode shows neither.
TEST_F(WindowedLauncherTest, TheNoJvmMessageOffersTheDownloadAddress) {
  status.showNoJvm("No JVM. Get Java from https://example.com/java", "https://example.com/java");
  status.showNoJvm("Java(tm) Virtual Machine was not found.", String());
  EXPECT_EQ(takeCalls(),
            (std::vector<std::string>{
                "box:Demo Tool|No JVM. Get Java from https://example.com/java|error|download "
                "https://example.com/java",
                "box:Demo Tool|Java(tm) Virtual Machine was not found.|error"}));
  context.settings.silentMode = true;
  status.showNoJvm("No JVM.", "https://example.com/java");
  EXPECT_TRUE(takeCalls().empty());
}

// The splash stays in front of every other window, so it goes before a
// message box or the folder dialog could hide behind it.
TEST_F(WindowedLauncherTest, TheSplashGivesWayToMessagesAndTheFolderDialog) {
  app.splashScreen()->show(String(60, 'x'), 30);
  status.showMessage("Canceled by the user.");
  app.splashScreen()->show(String(60, 'x'), 5);
  EXPECT_EQ(status.askDirectory(), String("D:\\jre"));
  EXPECT_EQ(takeCalls(),
            (std::vector<std::string>{
                "splash:60|30", "splash-close", "box:Demo Tool|Canceled by the user.|error",
                "splash:60|5", "splash-close", "folder:Choose the JVM Destination Directory"}));
}

TEST_F(WindowedLauncherTest, TheDirectoryPromptIsAFolderDialog) {
  EXPECT_EQ(status.askDirectory(), String("D:\\jre"));
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{"folder:Choose the JVM Destination Directory"}));
}

// A progress window must not stand beside the folder dialog with a Cancel
// button of its own; it comes back once the folder is chosen.
TEST_F(WindowedLauncherTest, TheFolderDialogStandsAloneAndTheProgressWindowReturns) {
  status.setTitle("Demo");
  status.showProgress();
  takeCalls();
  EXPECT_EQ(status.askDirectory(), String("D:\\jre"));
  const std::vector<std::string> calls = takeCalls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "close:0");
  EXPECT_EQ(calls[1], "folder:Choose the JVM Destination Directory");
  EXPECT_EQ(calls[2], "open:Demo|Cancel|500");
  EXPECT_TRUE(desktop.progressWindowOpen());
}

// The same for a message box, such as the one that says no JVM was found.
TEST_F(WindowedLauncherTest, AMessageBoxStandsAloneAndTheProgressWindowReturns) {
  status.setTitle("Demo");
  status.showProgress();
  takeCalls();
  status.showNoJvm("No JVM.", "https://example.com/java");
  const std::vector<std::string> calls = takeCalls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "close:0");
  EXPECT_EQ(calls[1], "box:Demo|No JVM.|error|download https://example.com/java");
  EXPECT_EQ(calls[2], "open:Demo|Cancel|500");
  EXPECT_TRUE(desktop.progressWindowOpen());
}

TEST_F(WindowedLauncherTest, ANewTitleRetitlesAnOpenWindow) {
  status.showProgress();
  takeCalls();
  status.setTitle("Second");
  ASSERT_FALSE(desktop.calls.empty());
  EXPECT_EQ(desktop.calls[0], "open:Second|Cancel|500");
}

TEST(WindowedLauncherTitleTest, FallsBackToTheLauncherFileName) {
  struct Case {
    const char* launcherPath;
    const char* title;
    const char* shown;
  } cases[] = {
      {"C:\\apps\\Demo Tool.exe", "", "Demo Tool"}, {"C:\\apps\\Demo Tool.exe", "Editor", "Editor"},
      {"/opt/app/launcher", "", "launcher"},        {"C:\\my.apps\\run", "", "run"},
      {"C:\\apps\\.hidden", "", ".hidden"},
  };
  for (const Case& c : cases) {
    RunContext context;
    FakeDesktop desktop;
    WindowedLauncher app(context, desktop);
    context.settings.launcherPath = c.launcherPath;
    app.setTitle(c.title);
    EXPECT_EQ(app.windowTitle(), String(c.shown)) << c.launcherPath << " " << c.title;
  }
}

TEST(WindowedLauncherBarTest, StepsFillTheBarAndStartItAgain) {
  const int32_t cases[][2] = {{-1, 0}, {0, 0}, {37, 37}, {100, 100}, {101, 1}, {250, 50}};
  for (const auto& c : cases) {
    EXPECT_EQ(WindowedLauncher::barPosition(c[0]), c[1]) << c[0];
  }
}

}  // namespace
}  // namespace tw
