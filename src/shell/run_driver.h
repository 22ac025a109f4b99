// The run driver: reads the options into the process-wide settings, then
// does the default run, an input-file run, the extraction or nothing more.
#ifndef TW_SHELL_RUN_DRIVER_H_
#define TW_SHELL_RUN_DRIVER_H_

#include <cstdint>

#include "base/string.h"
#include "base/string_list.h"
#include "instructions/instructions.h"

namespace tw {

// The launcher's version, printed by "-tw:version".
inline constexpr const char* kLauncherVersion = "2.52";

// Runs the driver with the launcher's paths set; the final handler of every
// LauncherException (shown, logged at error level, exit value -1).
RunResult runLauncher(const StringList& args, const String& launcherFile);

RunResult runDriver(const StringList& args);

}  // namespace tw

#endif  // TW_SHELL_RUN_DRIVER_H_
