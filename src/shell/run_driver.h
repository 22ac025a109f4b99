// The run driver: reads the options into the run's settings, then does the
// default run, an input-file run, the extraction or nothing more.
#ifndef TW_SHELL_RUN_DRIVER_H_
#define TW_SHELL_RUN_DRIVER_H_

#include <cstdint>

#include "base/string.h"
#include "base/string_list.h"
#include "core/run_context.h"
#include "instructions/instructions.h"
#include "shell/run_modes.h"

namespace tw {

// The launcher's version, printed by "-tw:version".
inline constexpr const char* kLauncherVersion = "2.52";

// Runs the driver with the launcher's paths set in context's settings; the
// final handler of every LauncherException (shown, logged at error level,
// exit value -1). gate, when given, keeps a second instance from running;
// splash, when given, shows the payload's splash image.
RunResult runLauncher(RunContext& context, const StringList& args, const String& launcherFile,
                      InstanceGate* gate = nullptr, SplashScreen* splash = nullptr);

RunResult runDriver(LauncherRun& run, const StringList& args);

}  // namespace tw

#endif  // TW_SHELL_RUN_DRIVER_H_
