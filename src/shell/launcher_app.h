// The application object: LauncherApp, the launcher's whole user interface,
// and ConsoleLauncher, its console implementation (plain text on standard
// output). Every status line, progress step, message and prompt reaches the
// user through these operations, called by the StatusLineDisplay of
// shell/status_line_display.h.
#ifndef TW_SHELL_LAUNCHER_APP_H_
#define TW_SHELL_LAUNCHER_APP_H_

#include <cstdint>

#include "base/string.h"
#include "core/run_context.h"
#include "platform/system.h"
#include "shell/run_modes.h"

namespace tw {

class LauncherApp {
 public:
  LauncherApp() = default;
  virtual ~LauncherApp() = default;
  LauncherApp(const LauncherApp&) = delete;
  LauncherApp& operator=(const LauncherApp&) = delete;

  virtual int32_t run() = 0;
  virtual void showStatus(const String& text) = 0;
  virtual void showStatusDetail(const String& mainText, const String& detailText) = 0;
  virtual void stepProgress(int32_t count) = 0;
  virtual void setProgress(int32_t value) = 0;
  virtual void showProgressUi() = 0;
  virtual void hideProgressUi(int32_t seconds) = 0;
  virtual bool isProgressUiShown() = 0;
  virtual void showMessage(const String& text) = 0;
  // The message of a failing run; a plain message unless the application
  // has a place of its own for it.
  virtual void showError(const String& text) { showMessage(text); }
  // The message of a run that found no JVM; downloadAddress (empty when
  // the payload gives none) is where Java is to be had.
  virtual void showNoJvm(const String& text, const String& /*downloadAddress*/) { showError(text); }
  virtual String getTitle() = 0;
  virtual void setTitle(const String& text) = 0;
  virtual String promptForDirectory() = 0;
  // What keeps a second instance from running; none by default.
  virtual InstanceGate* instanceGate() { return nullptr; }
  // What shows the payload's splash image; none by default.
  virtual SplashScreen* splashScreen() { return nullptr; }

 protected:
  int32_t progressValue_ = 0;
  bool progressUiShown_ = false;
  String title_;
  bool atLineStart_ = false;
};

// The console implementation: plain text on standard output, the messages
// of a failing run on standard error.
class ConsoleLauncher : public LauncherApp {
 public:
  static constexpr int32_t kDotsPerLine = 70;
  static constexpr uint32_t kPromptBufferSize = 1024;
  static constexpr uint32_t kDirectoryPromptId = 30;

  // context is the run's, which run() hands to the driver.
  explicit ConsoleLauncher(RunContext& context) : context_(context) {}

  int32_t run() override;
  void showStatus(const String& text) override;
  void showStatusDetail(const String& mainText, const String& detailText) override;
  void stepProgress(int32_t count) override;
  void setProgress(int32_t value) override;
  void showProgressUi() override;
  void hideProgressUi(int32_t seconds) override;
  bool isProgressUiShown() override;
  void showMessage(const String& text) override;
  // On standard error, so that a caller reading the application's output
  // is not misled; a line of progress dots is ended first.
  void showError(const String& text) override;
  String getTitle() override;
  void setTitle(const String& text) override;
  String promptForDirectory() override;

 private:
  void printLine(const String& text);
  void endLineIfNeeded();
  void printDot();

  RunContext& context_;
  bool dotsOpen_ = false;  // progress dots without their line break yet
};

// The run of an application object: splits the command line, runs the
// driver with the arguments after the program name, removes the run's
// temporary files however it ends, and shows what a failed launch wrote to
// its error output as an error on app, silent mode or not. Returns the
// exit value.
int32_t runFromCommandLine(RunContext& context, LauncherApp& app);

// Whether the run shows what the launched command wrote to its error
// output: only for a failed run, and not for exit value 1000 of a launcher
// of kind 0 or 2.
bool showsLaunchErrorOutput(int32_t exitValue, int32_t kind, const String& errorOutput);

// Reads one word (up to white space) from input, after skipping leading
// white space. At most bufferSize - 1 bytes are kept; the rest of a longer
// word is read and dropped. Empty when the input has ended.
String readWord(int (*readByte)(void* context), void* context, uint32_t bufferSize);

}  // namespace tw

#endif  // TW_SHELL_LAUNCHER_APP_H_
