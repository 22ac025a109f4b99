// Starting the launcher file that a launcher carries as an embedded entry
// (EXECUTE_LAUNCHER): it is told which launcher started it and receives
// every argument this one was given.
#ifndef TW_COMMANDS_EMBEDDED_LAUNCHER_H_
#define TW_COMMANDS_EMBEDDED_LAUNCHER_H_

#include <cstdint>

#include "base/string.h"
#include "base/string_list.h"
#include "core/run_context.h"
#include "payload/file_index.h"

namespace tw {

// The command line of an embedded launcher: the program in double quotes,
// " -tw:orig " and the starting launcher's path, then each argument, every
// one quoted so that the started program reads it back unchanged.
String embeddedLauncherCommand(const String& program, const String& launcherPath,
                               const StringList& arguments);

// Extracts the entry at position into a new temporary directory, which
// stays after the run, and starts it in a console of its own without
// waiting for it. An entry that is missing or not an embedded launcher is
// logged as an error and nothing happens. Throws LauncherException when
// the entry cannot be extracted or started.
void executeLauncherCommand(RunContext& context, const FileIndex& index, int32_t position);

}  // namespace tw

#endif  // TW_COMMANDS_EMBEDDED_LAUNCHER_H_
