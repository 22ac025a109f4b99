// The run modes that the driver hands over to once the options are read.
#include "shell/run_modes.h"

#include <memory>

#include "base/exceptions.h"
#include "commands/launcher_commands.h"
#include "core/message_codes.h"
#include "payload/extraction.h"

namespace tw {

namespace {

std::unique_ptr<LauncherRun>& currentRun() {
  static std::unique_ptr<LauncherRun> run = std::make_unique<LauncherRun>();
  return run;
}

}  // namespace

LauncherRun& launcherRun() { return *currentRun(); }

void resetLauncherRun() { currentRun() = std::make_unique<LauncherRun>(); }

void loadFileIndex(bool withTagFiles) {
  LauncherRun& run = launcherRun();
  try {
    run.index.readIndex(withTagFiles);
    if (!run.configured && run.index.tagFilesParsed()) {
      run.configured = true;
      run.configuration.useEmbeddedTagFiles(run.index);
    }
  } catch (const LauncherException& failure) {
    throw LauncherException(messageForCode(kMessageFileIndex) + failure.message());
  }
}

RunResult runEmbeddedInstructions() {
  loadFileIndex(true);
  LauncherRun& run = launcherRun();
  LauncherCommands commands(run.index, run.configuration);
  return runInstructions(run.configuration.instructions(), commands);
}

void extractEmbeddedFiles() {
  loadFileIndex(false);
  try {
    extractAll(launcherRun().index);
  } catch (const LauncherException& failure) {
    throw LauncherException(messageForCode(kMessageExtract) + failure.message());
  }
}

}  // namespace tw
