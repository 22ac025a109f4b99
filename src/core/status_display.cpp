#include "core/status_display.h"

#include "core/run_context.h"

namespace tw {

void uiShowPhase(RunContext& context, uint32_t phase) { context.display().showPhase(phase); }

void uiSetDetail(RunContext& context, int32_t kind, const String& argument) {
  context.display().setDetail(kind, argument);
}

void uiStep(RunContext& context, int32_t count) { context.display().step(count); }

void uiSetProgress(RunContext& context, int32_t value) { context.display().setProgress(value); }

void uiShowProgress(RunContext& context) { context.display().showProgress(); }

void uiHideProgress(RunContext& context, int32_t seconds) {
  context.display().hideProgress(seconds);
}

void uiShowMessage(RunContext& context, const String& text) { context.display().showMessage(text); }

void uiShowError(RunContext& context, const String& text) { context.display().showError(text); }

void uiShowNoJvm(RunContext& context, const String& text, const String& downloadAddress) {
  context.display().showNoJvm(text, downloadAddress);
}

void uiSetTitle(RunContext& context, const String& title) { context.display().setTitle(title); }

String uiAskDirectory(RunContext& context) { return context.display().askDirectory(); }

StatusSaver::StatusSaver(RunContext& context)
    : context_(context), saved_(context.display().detail()) {}

StatusSaver::~StatusSaver() {
  // A destructor must not throw: a text that cannot be formatted only
  // leaves the status line as it is.
  try {
    uiSetDetail(context_, saved_.kind, saved_.argument);
  } catch (...) {
  }
}

}  // namespace tw
