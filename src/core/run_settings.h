// The settings of a run: what the options, the system and the launcher's
// own path decided. One plain struct, part of the run context
// (core/run_context.h), set by the start-up code and the run driver and
// read everywhere below them.
#ifndef TW_CORE_RUN_SETTINGS_H_
#define TW_CORE_RUN_SETTINGS_H_

#include "base/string.h"
#include "base/string_list.h"

namespace tw {

struct RunSettings {
  bool isWindows9x = false;     // the system is of the 95/98/Me family
  String launcherPath;          // full path of the running launcher file
  String originalLauncherPath;  // "-tw:orig", otherwise launcherPath
  bool originalLauncherGiven = false;
  StringList commandLineArgs;  // every argument after the program name
  StringList passThroughArgs;  // arguments for the Java application
  String userJavaHome;         // "-tw:javahome"
  String classpathPrepend;     // "-cp:p"
  String classpathAppend;      // "-cp:a"
  String tempDirOption;        // "-tw:tempdir", or the base directory once used
  bool consoleRequested = false;
  bool silentMode = false;  // no status line, dot, message or prompt
  // The application archive that APPLICATION_ARCHIVE produced; once set,
  // every launch script of the run uses it.
  String applicationArchivePath;

  // The launcher's own file and directory, and those of the original
  // launcher ("-tw:orig"). A directory is the path up to its last separator.
  String launcherFile() const { return launcherPath; }
  String launcherDirectory() const;
  String originalLauncherFile() const { return originalLauncherPath; }
  String originalLauncherDirectory() const;
};

}  // namespace tw

#endif  // TW_CORE_RUN_SETTINGS_H_
