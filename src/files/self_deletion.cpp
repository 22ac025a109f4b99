#include "files/self_deletion.h"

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

// A path as cmd must read it in a batch file: "%" starts a variable there
// even between double quotes, and is doubled. Outside double quotes (the
// echo lines) "^", "&", "|", "<" and ">" are syntax too and get a "^".
String batchText(const String& path, bool quotedOnLine) {
  String text;
  for (uint32_t i = 0; i < path.length(); ++i) {
    const char c = path[i];
    if (c == '%') {
      text.append('%');
    } else if (!quotedOnLine && String("^&|<>").find(c) != String::npos) {
      text.append('^');
    }
    text.append(c);
  }
  return text;
}

String batchQuoted(const String& path) { return quoted(batchText(path, true)); }
String batchEcho(const String& path) { return batchText(path, false); }

// The temporary name with its extension .TMP replaced by .bat.
String batchNameFor(const String& tempName) {
  uint32_t dot = tempName.rfind('.');
  uint32_t separator = tempName.rfind(sys::kPathSeparator);
  String stem = (dot == String::npos || (separator != String::npos && dot < separator))
                    ? tempName
                    : tempName.substr(0, dot);
  return stem + ".bat";
}

// A batch file of a name that no one else uses, created new and open in
// text mode as batch; empty when none could be had.
String newBatchFile(RunContext& context, sys::File& batch) {
  for (int attempt = 0; attempt < kBatchNameAttempts; ++attempt) {
    String placeholder = newTempFile(context);
    forgetTempFile(context, placeholder);
    if (context.log.debugLogOn)
      debugLog(context, "Launcher: Cleanup batch file called: " + placeholder, true);
    // The placeholder only reserved the name; it goes either way.
    (void)sys::deleteFile(placeholder);
    String bat = batchNameFor(placeholder);
    if (batch.createExclusively(bat, sys::File::kText).ok()) return bat;
  }
  return String();
}

bool writeLines(sys::File& file, const StringList& lines) {
  String text;
  for (int32_t i = 0; i < lines.count(); ++i) text.append(lines.at(i)).append('\n');
  const bool written = file.write(sys::batchFileBytes(text)).ok();
  return file.close().ok() && written;
}

// A clean-up that cannot be started leaves the launcher file behind, as
// nothing else could remove it.
void scheduleBatchCleanup(RunContext& context, const String& file, const String& dir) {
  sys::File batch;
  String bat = newBatchFile(context, batch);
  if (bat.empty()) return;
  // cmd reads a batch file in the console's code page: each path in a form
  // that it holds where there is one.
  const String debugLog = context.log.debugLogOn ? context.log.debugLogPath : String();
  if (!writeLines(batch,
                  cleanupBatchLines(
                      sys::pathForBatchFile(file), dir.empty() ? dir : sys::pathForBatchFile(dir),
                      sys::pathForBatchFile(bat),
                      debugLog.empty() ? debugLog : sys::pathForBatchFile(debugLog)))) {
    (void)sys::deleteFile(bat);
    return;
  }
  if (!sys::startIdleCleanup(quoted(bat)).ok()) (void)sys::deleteFile(bat);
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
      // Nothing more can be done about a launcher file that stays.
      (void)sys::deleteFile(file);
      if (!dir.empty()) (void)sys::removeDirectory(dir);  // only when it is empty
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
    lines.append("@echo Deleting " + batchEcho(file) + " from within batch file. >> " +
                 batchEcho(debugLog));
  }
  lines.append("del " + batchQuoted(file));
  lines.append("if exist " + batchQuoted(file) + " goto Repeat");
  if (!dir.empty()) lines.append("rmdir /q " + batchQuoted(dir));
  lines.append("del " + batchQuoted(bat));
  if (!debugLog.empty()) {
    lines.append("@echo Deleted batch file " + batchEcho(bat) + " from within batch file. >> " +
                 batchEcho(debugLog));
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
  const uint32_t error = sys::rewriteFileExclusively(ini, [this](const String& content) {
                           return withRenameLines(content, lines_);
                         }).code();
  if (error == 0) lines_.clear();
  return error;
}

}  // namespace tw
