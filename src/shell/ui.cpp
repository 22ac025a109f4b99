#include "shell/ui.h"

#include "core/message_text.h"
#include "shell/launcher_app.h"
#include "shell/process_state.h"

namespace tw {

bool silentMode = false;

namespace {

// String-table id of each message code.
const uint32_t kMessageIds[] = {8,  9,  10, 11, 12, 13, 14, 15, 16, 19,
                                21, 22, 23, 24, 29, 33, 34, 35, 36};

}  // namespace

void uiSetSilent(bool silent) { silentMode = silent; }

void uiShowMessage(const String& text) {
  if (silentMode || !application) return;
  application->showMessage(text);
}

void uiStep(int32_t count) {
  if (silentMode || !application) return;
  application->stepProgress(count);
}

void uiSetProgress(int32_t value) {
  if (silentMode || !application) return;
  application->setProgress(value);
}

String messageForCode(uint32_t code) {
  if (code >= sizeof kMessageIds / sizeof kMessageIds[0]) return String();
  return loadText(kMessageIds[code]);
}

}  // namespace tw
