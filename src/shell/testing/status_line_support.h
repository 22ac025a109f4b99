// Puts the user-interface state back to its start for a unit test: not
// silent, a fresh StatusLineDisplay that drives app (none for null).
#ifndef TW_SHELL_TESTING_STATUS_LINE_SUPPORT_H_
#define TW_SHELL_TESTING_STATUS_LINE_SUPPORT_H_

#include <memory>

#include "core/run_context.h"
#include "core/status_display.h"
#include "shell/launcher_app.h"
#include "shell/status_line_display.h"

namespace tw::testing_support {

inline std::unique_ptr<StatusLineDisplay>& testStatus() {
  static std::unique_ptr<StatusLineDisplay> status;
  return status;
}

inline void resetUiState(RunContext& context, LauncherApp* app) {
  context.settings.silentMode = false;
  testStatus() = std::make_unique<StatusLineDisplay>(context, app);
  context.setDisplay(app ? testStatus().get() : nullptr);
}

// What the status line of the test's display shows.
inline const StatusLine& statusLine() { return testStatus()->line(); }

}  // namespace tw::testing_support

#endif  // TW_SHELL_TESTING_STATUS_LINE_SUPPORT_H_
