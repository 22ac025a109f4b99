// The run modes that the driver hands over to once the options are read.
#include "shell/run_modes.h"

#include <memory>

#include "base/exceptions.h"
#include "commands/launcher_commands.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "launch/launch_script.h"
#include "payload/extraction.h"
#include "payload/splash_bitmap.h"
#include "platform/single_instance.h"

namespace tw {

// A throw from the configuration step is caught here as well as one from reading the index, so
// both reach the caller with the same text in front.
void loadFileIndex(LauncherRun& run, bool withTagFiles) {
  try {
    run.index.readIndex(run.context, withTagFiles);
    // Indexing without tag files leaves configured false, so a later call that does parse them can
    // still fill the configuration.
    if (!run.configured && run.index.tagFilesParsed()) {
      run.configured = true;
      run.configuration.useEmbeddedTagFiles(run.index);
    }
  } catch (const LauncherException& failure) {
    throw LauncherException(messageForCode(kMessageFileIndex) + failure.message());
  }
}

namespace {

// False when another instance of the launch script's name runs (and was
// shown); a name the system cannot hold only loses the limit.
bool enterInstance(LauncherRun& run) {
  const LaunchScript* script = run.configuration.launchScript();
  // The null check on script has to come before singleInstance is asked for; a missing gate,
  // script or name all let the run go on.
  if (!run.instanceGate || !script || script->singleInstance().empty()) return true;
  const String& name = script->singleInstance();
  if (!sys::isValidInstanceName(name)) {
    logMessage(run.context, "SINGLE_INSTANCE cannot name an instance: " + name, kLogError);
    return true;
  }
  if (run.instanceGate->enter(name)) return true;
  logMessage(run.context, "Another instance of " + name + " runs; it was brought to the front.",
             kLogPlain);
  return false;
}

void showSplash(LauncherRun& run) {
  if (!run.splash) return;
  const LaunchScript* script = run.configuration.launchScript();
  const int32_t seconds = script ? script->splashTimeout() : LaunchScript::kDefaultSplashTimeout;
  // Leaving here for zero seconds also avoids reading the bitmap.
  if (seconds == 0) return;
  const String bitmap =
      readSplashBitmap(run.context, run.index, run.context.settings.launcherFile());
  if (!bitmap.empty()) run.splash->show(bitmap, seconds);
}

}  // namespace

RunResult runEmbeddedInstructions(LauncherRun& run) {
  // The index comes first because the instance check and the splash timeout both read the launch
  // script from the configuration. The instance check precedes the splash, so a refused instance
  // shows no image.
  loadFileIndex(run, true);
  if (!enterInstance(run)) return RunResult();
  showSplash(run);
  LauncherCommands commands(run.context, run.index, run.configuration);
  return runInstructions(run.configuration.instructions(), commands);
}

void extractEmbeddedFiles(LauncherRun& run) {
  // This call stays outside the try below; otherwise an index failure would get the extraction
  // text on top of its own.
  loadFileIndex(run, false);
  try {
    extractAll(run.context, run.index);
  } catch (const LauncherException& failure) {
    throw LauncherException(messageForCode(kMessageExtract) + failure.message());
  }
}

}  // namespace tw
