// The run log (named by "-tw:log" or an input file's LOGFILE) and the debug
// log (named by the environment variable DBGWIN32PPK). Both are opened,
// appended to and closed for every line, so each line is on disk when the
// call returns; a file that cannot be opened is skipped silently.
#ifndef TW_CORE_LOG_H_
#define TW_CORE_LOG_H_

#include "base/string.h"

namespace tw {

enum LogLevel { kLogPlain = 0, kLogWarning = 1, kLogError = 2 };

// Run log state. An empty path switches the run log off.
extern String runLogPath;
extern bool logSeparatorWritten;

// Debug log state, set once at start-up.
extern String debugLogPath;
extern bool debugLogOn;

// One line to the run log: "WARNING: " for level 1, "ERROR: " for level 2,
// no prefix otherwise. The first line of the process that reaches any run log
// file is preceded by the separator line.
void logMessage(const char* text, int level);
void logMessage(const String& text, int level);

// Replaces the run log path.
void setLogFile(const String& path);

// Appends text to the debug log, with a line break when lineBreak is set.
void debugLog(const char* text, bool lineBreak);
void debugLog(const String& text, bool lineBreak);

}  // namespace tw

#endif  // TW_CORE_LOG_H_
