// The run log (named by "-tw:log" or an input file's LOGFILE) and the debug
// log (named by the environment variable DBGWIN32PPK). Both are opened,
// appended to and closed for every line, so each line is on disk when the
// call returns; a file that cannot be opened is skipped silently. Where
// they go is part of the run context (core/run_context.h).
#ifndef TW_CORE_LOG_H_
#define TW_CORE_LOG_H_

#include "base/chunked_text.h"
#include "base/string.h"

namespace tw {

class RunContext;

enum LogLevel { kLogPlain = 0, kLogWarning = 1, kLogError = 2 };

// The log state of one run.
struct Log {
  String runLogPath;              // empty: no run log
  bool separatorWritten = false;  // the run's first line reached a run log file
  String debugLogPath;            // set once at start-up
  bool debugLogOn = false;
};

// One line to the run log: "WARNING: " for level 1, "ERROR: " for level 2,
// no prefix otherwise. The first line of the run that reaches any run log
// file is preceded by the separator line.
void logMessage(RunContext& context, const char* text, int level);
void logMessage(RunContext& context, const String& text, int level);
// The same for a long text (a child's captured output), written to the
// file chunk by chunk where it lies, without a copy of the line.
void logMessage(RunContext& context, const ChunkedText& text, int level);

// Replaces the run log path.
void setLogFile(RunContext& context, const String& path);

// Appends text to the debug log, with a line break when lineBreak is set.
void debugLog(RunContext& context, const char* text, bool lineBreak);
void debugLog(RunContext& context, const String& text, bool lineBreak);

}  // namespace tw

#endif  // TW_CORE_LOG_H_
