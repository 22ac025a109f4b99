// The launcher's entry point, of the console launcher and, built with
// TW_WINDOWED_LAUNCHER, of the windowed one.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

#include "core/log.h"
#include "core/run_context.h"
#include "core/status_display.h"
#include "platform/interrupt.h"
#include "platform/system.h"
#include "shell/launcher_app.h"
#include "shell/status_line_display.h"
#ifdef TW_WINDOWED_LAUNCHER
#include "platform/desktop.h"
#include "shell/windowed_launcher.h"
#endif

namespace {

// The debug log is named by this environment variable.
const char kDebugLogVariable[] = "DBGWIN32PPK";
// Longer values are not supported: the name must fit a path buffer.
const uint32_t kDebugLogPathLimit = 259;

void openDebugLog(tw::RunContext& context) {
  tw::String path;
  if (!tw::sys::getEnvironment(kDebugLogVariable, path) || path.empty()) return;
  if (path.length() > kDebugLogPathLimit) return;
  context.log.debugLogPath = path;
  context.log.debugLogOn = true;
#ifdef TW_WINDOWED_LAUNCHER
  tw::debugLog(context, "Windowed Launcher Started", true);
#else
  tw::debugLog(context, "Console Launcher Started", true);
#endif
}

int32_t runApplication() {
  tw::RunContext context;
  context.settings.isWindows9x = tw::sys::isWindows9xFamily();
  openDebugLog(context);
#ifdef TW_WINDOWED_LAUNCHER
  auto launcher = std::make_unique<tw::WindowedLauncher>(context, tw::sys::systemDesktop());
#else
  auto launcher = std::make_unique<tw::ConsoleLauncher>(context);
#endif
  tw::StatusLineDisplay status(context, launcher.get());
  context.setDisplay(&status);
  const int32_t exitValue = launcher->run();
  context.setDisplay(nullptr);
  return exitValue;
}

}  // namespace

#ifdef _WIN32
// The C++ runtime's default terminate handler prints the demangled type of
// the exception, which links the whole symbol demangler (45 KiB) into the
// stub that every launcher file carries. This one takes its place: main
// catches every exception, and what still ends in terminate (a destructor
// that throws) aborts without that text.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif

int main(int argc, char** argv) {
  tw::sys::initProcess(argc, argv);
  tw::sys::watchForInterrupts();
  int32_t exitValue = -1;
  try {
    exitValue = runApplication();
  } catch (...) {
    // Any failure that reaches this point ends the run quietly with -1.
    exitValue = -1;
  }
  tw::sys::consoleFlush();
  // An interrupt that came when nothing was waiting for it (the end of the
  // run, its clean-up) still gives the interrupt's status.
  if (tw::sys::interruptPending()) return static_cast<int32_t>(tw::sys::interruptExitStatus());
  return exitValue;
}
