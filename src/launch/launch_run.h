// Running a launch script's command for one JVM: the working directory,
// the extra arguments, the environment the Java program inherits, and the
// output log.
#ifndef TW_LAUNCH_LAUNCH_RUN_H_
#define TW_LAUNCH_LAUNCH_RUN_H_

#include <cstdint>

#include "base/string_list.h"
#include "jvm/jvm_file.h"
#include "launch/launch_script.h"

namespace tw {

// Builds the script's command for jvm, appends the extra arguments (may be
// null) quoted for the child's C runtime, and runs it with JAVA_HOME set to
// the descriptor's JVM_HOME, in a console when the script or the user asks
// for one, otherwise without a window and with its output captured into
// the script's output and logged. A command longer than the system takes
// gets its JVM options in an argument file when the JVM reads one
// (launch/argument_file.h). Returns the exit code. Throws
// LauncherException when the command cannot be built, is too long, or the
// child cannot be run; JAVA_HOME is put back either way.
int32_t executeLaunchScript(LaunchScript& script, JvmFile& jvm, const StringList* extraArguments,
                            bool consoleRequested);

}  // namespace tw

#endif  // TW_LAUNCH_LAUNCH_RUN_H_
