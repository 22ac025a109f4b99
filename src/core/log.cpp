#include "core/log.h"

#include "core/run_context.h"
#include "platform/system.h"

namespace tw {

namespace {

const char kSeparator[] = "------------------\n";

const char* prefixFor(int level) {
  if (level == kLogWarning) return "WARNING: ";
  if (level == kLogError) return "ERROR: ";
  return "";
}

}  // namespace

void logMessage(RunContext& context, const char* text, int level) {
  Log& log = context.log;
  if (log.runLogPath.empty()) return;
  String line;
  if (!log.separatorWritten) line.append(kSeparator);
  line.append(prefixFor(level)).append(text).append('\n');
  // The separator counts as written only once it reached a file.
  if (sys::appendToFile(log.runLogPath, line.cStr(), line.length()).ok())
    log.separatorWritten = true;
}

void logMessage(RunContext& context, const String& text, int level) {
  logMessage(context, text.cStr(), level);
}

void logMessage(RunContext& context, const ChunkedText& text, int level) {
  Log& log = context.log;
  if (log.runLogPath.empty()) return;
  String head;
  if (!log.separatorWritten) head.append(kSeparator);
  head.append(prefixFor(level));
  // One opening of the file for the whole line, as for a short one.
  sys::File file;
  sys::Result result = file.openForAppending(log.runLogPath, sys::File::kText);
  if (!result.ok()) return;
  result = file.write(head);
  for (int32_t i = 0; result.ok() && i < text.chunkCount(); ++i) {
    const std::string& chunk = text.chunk(i);
    result = file.write(chunk.data(), static_cast<uint32_t>(chunk.size()));
  }
  if (result.ok()) result = file.write("\n", 1);
  const sys::Result closed = file.close();
  if (result.ok() && closed.ok()) log.separatorWritten = true;
}

void setLogFile(RunContext& context, const String& path) { context.log.runLogPath = path; }

void debugLog(RunContext& context, const char* text, bool lineBreak) {
  const String& path = context.log.debugLogPath;
  if (path.empty()) return;
  String line(text);
  if (lineBreak) line.append('\n');
  // A debug line that cannot be written is lost; the run goes on.
  (void)sys::appendToFile(path, line.cStr(), line.length());
}

void debugLog(RunContext& context, const String& text, bool lineBreak) {
  debugLog(context, text.cStr(), lineBreak);
}

}  // namespace tw
