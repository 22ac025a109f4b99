// Puts the process-wide user-interface state back to its start for a unit
// test: no status lines, not silent, and app as the application object.
#ifndef TW_SHELL_TESTING_UI_STATE_H_
#define TW_SHELL_TESTING_UI_STATE_H_

#include "shell/launcher_app.h"
#include "shell/process_state.h"
#include "shell/ui.h"

namespace tw::testing_support {

inline void resetUiState(LauncherApp* app) {
  mainMessageId = -1;
  detailMessageId = -1;
  detailKind = kDetailNone;
  detailArgument = String();
  silentMode = false;
  application = app;
}

}  // namespace tw::testing_support

#endif  // TW_SHELL_TESTING_UI_STATE_H_
