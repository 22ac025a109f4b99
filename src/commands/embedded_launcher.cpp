#include "commands/embedded_launcher.h"

#include "core/log.h"
#include "files/temp_area.h"
#include "payload/extraction.h"
#include "payload/file_layout.h"
#include "platform/command_line.h"
#include "platform/system.h"
#include "process/child_process.h"

namespace tw {

String embeddedLauncherCommand(const String& program, const String& launcherPath,
                               const StringList& arguments) {
  String command = "\"" + program + "\" -tw:orig " + sys::quoteArgument(launcherPath);
  for (int32_t i = 0; i < arguments.count(); ++i) {
    command += " " + sys::quoteArgument(arguments.at(i));
  }
  return command;
}

void executeLauncherCommand(RunContext& context, const FileIndex& index, int32_t position) {
  const FileIndexEntry* entry = index.entryAt(position);
  if (!entry || entry->type() != kEmbeddedLauncher) {
    logMessage(context, "Unable to execute the embedded launcher.", kLogError);
    return;
  }
  const String directory = newTempDir(context);
  const String program = extractEntry(context, *entry, directory, TargetDirectory::kRunOwn);
  // A program that cannot be marked fails to start, which is reported.
  (void)sys::markExecutable(program);

  ChildOptions options;
  options.workingDirectory = directory;
  options.showConsole = true;
  options.newConsole = true;
  options.wait = false;
  runChild(embeddedLauncherCommand(program, context.settings.launcherPath,
                                   context.settings.commandLineArgs),
           options);
  // The started launcher runs from the directory after this run has ended;
  // until it has started, a failure leaves the directory to the removal.
  forgetTempDir(context, directory);
}

}  // namespace tw
