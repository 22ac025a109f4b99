#include "shell/windowed_launcher.h"

#include "core/message_text.h"

namespace tw {

// The splash goes at the latest when the run ends: the program it stood
// for has ended too.
int32_t WindowedLauncher::run() {
  const int32_t exitValue = runFromCommandLine(context_, *this);
  desktop_.closeSplash();
  return exitValue;
}

bool WindowedLauncher::SystemInstanceGate::enter(const String& name) {
  if (claim_.claim(name)) return true;
  (void)sys::showClaimingInstance(name);
  return false;
}

void WindowedLauncher::showStatus(const String& text) {
  mainText_ = text;
  detailText_ = String();
  refreshWindow();
}

void WindowedLauncher::showStatusDetail(const String& mainText, const String& detailText) {
  mainText_ = mainText;
  detailText_ = detailText;
  refreshWindow();
}

void WindowedLauncher::stepProgress(int32_t count) {
  if (count <= 0) return;
  progressValue_ += count;
  refreshWindow();
}

void WindowedLauncher::setProgress(int32_t value) {
  progressValue_ = value;
  refreshWindow();
}

void WindowedLauncher::showProgressUi() {
  progressUiShown_ = true;
  desktop_.openProgressWindow(windowTitle(), loadText(kCancelTextId), kProgressDelayMilliseconds);
  refreshWindow();
}

void WindowedLauncher::hideProgressUi(int32_t seconds) {
  progressUiShown_ = false;
  if (!desktop_.progressWindowOpen()) return;
  const uint32_t delay = seconds > 0 ? static_cast<uint32_t>(seconds) * 1000u : 0u;
  desktop_.closeProgressWindow(delay);
}

bool WindowedLauncher::isProgressUiShown() { return progressUiShown_; }

void WindowedLauncher::showMessage(const String& text) { showBox(text, String()); }

void WindowedLauncher::showNoJvm(const String& text, const String& downloadAddress) {
  showBox(text, downloadAddress);
}

// What the launcher has to tell the user is nearly always why it cannot go
// on, so every message box carries the error icon. The splash, which stays
// in front, goes first.
void WindowedLauncher::showBox(const String& text, const String& downloadAddress) {
  desktop_.closeSplash();
  sys::MessageBoxText box;
  box.title = windowTitle();
  box.text = text;
  box.error = true;
  box.downloadAddress = downloadAddress;
  withProgressWindowAside([&] { desktop_.showMessageBox(box); });
}

// A box or dialog is the only window while it asks: a progress window
// beside it would offer a second Cancel button that answers nothing. The
// progress window returns afterwards.
void WindowedLauncher::withProgressWindowAside(const std::function<void()>& ask) {
  const bool progressWasOpen = desktop_.progressWindowOpen();
  if (progressWasOpen) desktop_.closeProgressWindow(0);
  ask();
  if (progressWasOpen) {
    desktop_.openProgressWindow(windowTitle(), loadText(kCancelTextId), kProgressDelayMilliseconds);
    refreshWindow();
  }
}

String WindowedLauncher::getTitle() { return title_; }

void WindowedLauncher::setTitle(const String& text) {
  title_ = text;
  if (desktop_.progressWindowOpen()) {
    desktop_.openProgressWindow(windowTitle(), loadText(kCancelTextId), kProgressDelayMilliseconds);
  }
}

String WindowedLauncher::promptForDirectory() {
  desktop_.closeSplash();
  String folder;
  withProgressWindowAside([&] { folder = desktop_.chooseFolder(loadText(kDirectoryPromptId)); });
  return folder;
}

String WindowedLauncher::windowTitle() const {
  if (!title_.empty()) return title_;
  const String& path = context_.settings.launcherPath;
  const uint32_t separator = path.findLastOf("/\\");
  const String name = separator == String::npos ? path : path.substr(separator + 1);
  const uint32_t dot = name.findLastOf(".");
  return dot == String::npos || dot == 0 ? name : name.substr(0, dot);
}

int32_t WindowedLauncher::barPosition(int32_t progressValue) {
  if (progressValue <= 0) return 0;
  if (progressValue <= 100) return progressValue;
  return progressValue % 100;
}

void WindowedLauncher::refreshWindow() {
  if (!desktop_.progressWindowOpen()) return;
  desktop_.updateProgressWindow(mainText_, detailText_, barPosition(progressValue_));
}

}  // namespace tw
