// WindowedLauncher, the application object of the windowed launcher: the
// same run as the console launcher's, shown on the desktop
// (platform/desktop.h) instead of on a console. Messages are message boxes,
// the status lines and progress steps fill the progress window while it is
// wanted, the directory prompt is a folder dialog, and the payload's splash
// shows while the run starts.
#ifndef TW_SHELL_WINDOWED_LAUNCHER_H_
#define TW_SHELL_WINDOWED_LAUNCHER_H_

#include <cstdint>
#include <functional>

#include "base/string.h"
#include "core/run_context.h"
#include "platform/desktop.h"
#include "platform/single_instance.h"
#include "shell/launcher_app.h"

namespace tw {

class WindowedLauncher : public LauncherApp {
 public:
  // The progress window appears only when the work before the launch takes
  // longer than this, so that a quick start shows no window at all.
  static constexpr uint32_t kProgressDelayMilliseconds = 500;
  static constexpr uint32_t kCancelTextId = 32;
  static constexpr uint32_t kDirectoryPromptId = 30;

  // context is the run's, which run() hands to the driver; desktop shows
  // the windows (not owned).
  WindowedLauncher(RunContext& context, sys::Desktop& desktop)
      : context_(context), desktop_(desktop) {}

  int32_t run() override;
  void showStatus(const String& text) override;
  void showStatusDetail(const String& mainText, const String& detailText) override;
  void stepProgress(int32_t count) override;
  void setProgress(int32_t value) override;
  void showProgressUi() override;
  void hideProgressUi(int32_t seconds) override;
  bool isProgressUiShown() override;
  void showMessage(const String& text) override;
  // With a download address, the box has a button that opens it.
  void showNoJvm(const String& text, const String& downloadAddress) override;
  String getTitle() override;
  void setTitle(const String& text) override;
  String promptForDirectory() override;
  // A second start of a launch script that names a single instance brings
  // the first one's windows to the front and runs nothing.
  InstanceGate* instanceGate() override { return &gate_; }
  SplashScreen* splashScreen() override { return &splash_; }

  // The title of the windows: the run's title, or the launcher file's
  // name without its extension while the run has none.
  String windowTitle() const;
  // Where the progress bar stands for a progress value: the steps fill the
  // bar and start it again, as the dots fill a console line.
  static int32_t barPosition(int32_t progressValue);

 private:
  void refreshWindow();

  void showBox(const String& text, const String& downloadAddress);
  void withProgressWindowAside(const std::function<void()>& ask);

  class SystemInstanceGate : public InstanceGate {
   public:
    bool enter(const String& name) override;

   private:
    sys::InstanceClaim claim_;
  };

  class DesktopSplash : public SplashScreen {
   public:
    explicit DesktopSplash(sys::Desktop& desktop) : desktop_(desktop) {}
    void show(const String& bitmap, int32_t timeoutSeconds) override {
      desktop_.showSplash(bitmap, static_cast<uint32_t>(timeoutSeconds));
    }

   private:
    sys::Desktop& desktop_;
  };

  RunContext& context_;
  sys::Desktop& desktop_;
  SystemInstanceGate gate_;
  DesktopSplash splash_{desktop_};
  String mainText_;
  String detailText_;
};

}  // namespace tw

#endif  // TW_SHELL_WINDOWED_LAUNCHER_H_
