// The run modes that the driver hands over to once the options are read.
#include "shell/run_modes.h"

#include <memory>

#include "base/exceptions.h"
#include "commands/launcher_commands.h"
#include "core/message_codes.h"
#include "payload/extraction.h"

namespace tw {

void loadFileIndex(LauncherRun& run, bool withTagFiles) {
  try {
    run.index.readIndex(run.context, withTagFiles);
    if (!run.configured && run.index.tagFilesParsed()) {
      run.configured = true;
      run.configuration.useEmbeddedTagFiles(run.index);
    }
  } catch (const LauncherException& failure) {
    throw LauncherException(messageForCode(kMessageFileIndex) + failure.message());
  }
}

RunResult runEmbeddedInstructions(LauncherRun& run) {
  loadFileIndex(run, true);
  LauncherCommands commands(run.context, run.index, run.configuration);
  return runInstructions(run.configuration.instructions(), commands);
}

void extractEmbeddedFiles(LauncherRun& run) {
  loadFileIndex(run, false);
  try {
    extractAll(run.context, run.index);
  } catch (const LauncherException& failure) {
    throw LauncherException(messageForCode(kMessageExtract) + failure.message());
  }
}

}  // namespace tw
