/*
 * Gives the launcher's process-wide variables their storage and starting values: flags off, no
 * application object, strings and lists left to their default constructors.
 */
#include "shell/process_state.h"

namespace tw {

bool isWindows9x = false;
LauncherApp* application = nullptr;

String launcherPath;
String originalLauncherPath;
bool originalLauncherGiven = false;
StringList commandLineArgs;
StringList passThroughArgs;
String userJavaHome;
String classpathPrepend;
String classpathAppend;
String tempDirOption;
bool consoleRequested = false;
String launchErrorOutput;
int32_t launcherKindCache = -1;

}  // namespace tw
