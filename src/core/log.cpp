#include "core/log.h"

#include "platform/system.h"

namespace tw {

String runLogPath;
bool logSeparatorWritten = false;
String debugLogPath;
bool debugLogOn = false;

namespace {

const char kSeparator[] = "------------------\n";

const char* prefixFor(int level) {
  if (level == kLogWarning) return "WARNING: ";
  if (level == kLogError) return "ERROR: ";
  return "";
}

}  // namespace

void logMessage(const char* text, int level) {
  if (runLogPath.empty()) return;
  String line;
  if (!logSeparatorWritten) line.append(kSeparator);
  line.append(prefixFor(level)).append(text).append('\n');
  // The separator counts as written only once it reached a file.
  if (sys::appendToFile(runLogPath, line.cStr(), line.length()).ok()) logSeparatorWritten = true;
}

void logMessage(const String& text, int level) { logMessage(text.cStr(), level); }

void setLogFile(const String& path) { runLogPath = path; }

void debugLog(const char* text, bool lineBreak) {
  if (debugLogPath.empty()) return;
  String line(text);
  if (lineBreak) line.append('\n');
  // A debug line that cannot be written is lost; the run goes on.
  (void)sys::appendToFile(debugLogPath, line.cStr(), line.length());
}

void debugLog(const String& text, bool lineBreak) { debugLog(text.cStr(), lineBreak); }

}  // namespace tw
