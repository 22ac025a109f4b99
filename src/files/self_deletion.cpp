#include "files/self_deletion.h"

#include <cstdio>

#include "base/exceptions.h"
#include "base/paths.h"
#include "core/log.h"
#include "files/temp_area.h"
#include "platform/system.h"

namespace tw {

namespace {

const char kRenameSection[] = "[Rename]";
// Another launcher's clean-up may still be using a batch name; a few fresh
// names are tried before giving up.
const int kBatchNameAttempts = 8;

String quoted(const String& text) { return "\"" + text + "\""; }

// The temporary name with its extension .TMP replaced by .bat.
String batchNameFor(const String& tempName) {
  uint32_t dot = tempName.rfind('.');
  uint32_t separator = tempName.rfind(sys::kPathSeparator);
  String stem = (dot == String::npos || (separator != String::npos && dot < separator))
                    ? tempName
                    : tempName.substr(0, dot);
  return stem + ".bat";
}

// A batch file name that no one else uses, created empty; empty when none
// could be had.
String newBatchFile(RunContext& context) {
  for (int attempt = 0; attempt < kBatchNameAttempts; ++attempt) {
    String placeholder = newTempFile(context);
    forgetTempFile(context, placeholder);
    if (context.log.debugLogOn)
      debugLog(context, "Launcher: Cleanup batch file called: " + placeholder, true);
    sys::deleteFile(placeholder);
    String bat = batchNameFor(placeholder);
    if (sys::createNewFile(bat)) return bat;
  }
  return String();
}

bool writeLines(const String& path, const StringList& lines) {
  std::FILE* file = std::fopen(path.cStr(), "w");
  if (!file) return false;
  bool written = true;
  for (int32_t i = 0; i < lines.count(); ++i) {
    written = std::fputs(lines.at(i).cStr(), file) >= 0 && std::fputc('\n', file) != EOF && written;
  }
  return std::fclose(file) == 0 && written;
}

void scheduleBatchCleanup(RunContext& context, const String& file, const String& dir) {
  String bat = newBatchFile(context);
  if (bat.empty()) return;
  if (!writeLines(
          bat, cleanupBatchLines(file, dir, bat,
                                 context.log.debugLogOn ? context.log.debugLogPath : String()))) {
    sys::deleteFile(bat);
    return;
  }
  if (!sys::startIdleCleanup(quoted(bat))) sys::deleteFile(bat);
}

}  // namespace

void scheduleSelfDeletion(RunContext& context) {
  String file = context.settings.launcherFile();
  String dir = directoryOf(file);
  if (file.empty()) return;
  try {
    if (context.settings.isWindows9x) {
      if (context.log.debugLogOn)
        debugLog(context, "Launcher: Writing to wininit.ini to cleanup", true);
      WinInitRenamer renamer;
      renamer.addFile(file);
      renamer.addFile(dir);
      renamer.write();
    } else if (sys::canDeleteRunningProgram()) {
      sys::deleteFile(file);
      if (!dir.empty()) sys::removeDirectory(dir);  // only when it is empty
    } else {
      scheduleBatchCleanup(context, file, dir);
    }
  } catch (const LauncherException&) {
    // No temporary name for the batch file: the launcher file stays.
  }
}

StringList cleanupBatchLines(const String& file, const String& dir, const String& bat,
                             const String& debugLog) {
  StringList lines;
  lines.append(String(":Repeat"));
  if (!debugLog.empty()) {
    lines.append("@echo Deleting " + file + " from within batch file. >> " + debugLog);
  }
  lines.append("del " + quoted(file));
  lines.append("if exist " + quoted(file) + " goto Repeat");
  if (!dir.empty()) lines.append("rmdir /q " + quoted(dir));
  lines.append("del " + quoted(bat));
  if (!debugLog.empty()) {
    lines.append("@echo Deleted batch file " + bat + " from within batch file. >> " + debugLog);
  }
  return lines;
}

String withRenameLines(const String& content, const StringList& lines) {
  String block;
  for (int32_t i = 0; i < lines.count(); ++i) block.append(lines.at(i)).append('\n');
  uint32_t header = content.find(kRenameSection);
  if (header == String::npos) {
    // The header starts a line of its own, also after a last line that
    // has no line break.
    const bool endsLine = content.empty() || content[content.length() - 1] == '\n';
    return content + (endsLine ? "" : "\n") + kRenameSection + "\n" + block;
  }
  uint32_t afterHeader = header + static_cast<uint32_t>(sizeof kRenameSection - 1);
  uint32_t lineEnd = content.find('\n', afterHeader);
  String result = content;
  if (lineEnd == String::npos) {
    result.insert(afterHeader, "\n" + block);
  } else {
    result.insert(lineEnd + 1, block);
  }
  return result;
}

void WinInitRenamer::addFile(const String& path) {
  lines_.append("NUL=" + sys::shortPathName(path));
}

uint32_t WinInitRenamer::write(const String& iniPath) {
  if (lines_.count() == 0) return 0;
  String ini = iniPath.empty() ? sys::windowsDirectory() + "\\WinInit.Ini" : iniPath;
  uint32_t error = sys::rewriteFileExclusively(
      ini, [this](const String& content) { return withRenameLines(content, lines_); });
  if (error == 0) lines_.clear();
  return error;
}

}  // namespace tw
