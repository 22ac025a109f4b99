// Process-wide settings and state shared by the parts of the launcher.
// Plain global data: each item is set in one place and read in others. The
// log state lives in core/log.h, the module handle in core/message_text.h,
// the status-line state in shell/ui.h.
#ifndef TW_SHELL_PROCESS_STATE_H_
#define TW_SHELL_PROCESS_STATE_H_

#include <cstdint>

#include "core/string.h"
#include "core/string_list.h"

namespace tw {

class LauncherApp;

extern bool isWindows9x;             // the system is of the 95/98/Me family
extern LauncherApp* application;     // the one application object

extern String launcherPath;          // full path of the running launcher file
extern String originalLauncherPath;  // "-tw:orig", otherwise launcherPath
extern bool originalLauncherGiven;
extern StringList commandLineArgs;   // every argument after the program name
extern StringList passThroughArgs;   // arguments for the Java application
extern String userJavaHome;          // "-tw:javahome"
extern String classpathPrepend;      // "-cp:p"
extern String classpathAppend;       // "-cp:a"
extern String tempDirOption;         // "-tw:tempdir", or the base directory once used
extern bool consoleRequested;
extern String launchErrorOutput;     // error output of the last launched command
extern int32_t launcherKindCache;    // -1 until read

}  // namespace tw

#endif  // TW_SHELL_PROCESS_STATE_H_
