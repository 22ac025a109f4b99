#include "core/status_display.h"

namespace tw {

namespace {

StatusDisplay silentDisplay;
StatusDisplay* installedDisplay = nullptr;

}  // namespace

void setStatusDisplay(StatusDisplay* display) { installedDisplay = display; }

StatusDisplay& statusDisplay() { return installedDisplay ? *installedDisplay : silentDisplay; }

void uiShowPhase(uint32_t phase) { statusDisplay().showPhase(phase); }

void uiSetDetail(int32_t kind, const String& argument) {
  statusDisplay().setDetail(kind, argument);
}

void uiStep(int32_t count) { statusDisplay().step(count); }

void uiSetProgress(int32_t value) { statusDisplay().setProgress(value); }

void uiShowProgress() { statusDisplay().showProgress(); }

void uiHideProgress(int32_t seconds) { statusDisplay().hideProgress(seconds); }

void uiShowMessage(const String& text) { statusDisplay().showMessage(text); }

void uiShowError(const String& text) { statusDisplay().showError(text); }

void uiSetTitle(const String& title) { statusDisplay().setTitle(title); }

String uiAskDirectory() { return statusDisplay().askDirectory(); }

StatusSaver::StatusSaver() : saved_(statusDisplay().detail()) {}

StatusSaver::~StatusSaver() {
  // A destructor must not throw: a text that cannot be formatted only
  // leaves the status line as it is.
  try {
    uiSetDetail(saved_.kind, saved_.argument);
  } catch (...) {
  }
}

}  // namespace tw
