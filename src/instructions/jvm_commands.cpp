// Interim forms of the JVM commands, until the JVM search, verification and
// launch are in place: each reports plainly that this build cannot do it.
#include "instructions/jvm_commands.h"

#include "core/exceptions.h"

namespace tw {

namespace {

[[noreturn]] void notAvailable(const char* command) {
  throw LauncherException(String(command) + " is not available in this build of the launcher yet.");
}

}  // namespace

void findJvmCommand(bool, bool) { notAvailable("FIND_JVM"); }

void verifyCommand(bool, bool, int32_t) { notAvailable("VERIFY"); }

void installJvmCommand(int32_t) { notAvailable("INSTALL_JVM"); }

int32_t launchCommand(const String&, int16_t) { notAvailable("LAUNCH"); }

int32_t ilaunchCommand(int32_t, int16_t) { notAvailable("ILAUNCH"); }

void executeLauncherCommand(int32_t) { notAvailable("EXECUTE_LAUNCHER"); }

}  // namespace tw
