// The JVM commands of the instructions, on the run's file index and
// configuration. LAUNCH and ILAUNCH run the launch script here; the others
// hand over to the modules that do their work.
#include "commands/launcher_commands.h"

#include "commands/embedded_launcher.h"
#include "commands/jvm_installation.h"
#include "commands/search_commands.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "core/status_display.h"
#include "jvm/jvm_file.h"
#include "launch/launch_run.h"
#include "payload/file_layout.h"
#include "tags/tag_file.h"

namespace tw {

namespace {

LaunchResult nothingLaunched() {
  LaunchResult result;
  result.exitCode = -1;
  result.launched = false;
  return result;
}

// Runs the launch script with jvm, showing the running phase for seconds.
LaunchResult runLaunchScript(LaunchScript& script, JvmFile& jvm, int16_t seconds) {
  const RunSettings& settings = script.context().settings;
  if (seconds > 0) {
    uiShowPhase(script.context(), kPhaseRunning);
    uiSetDetail(script.context(), kDetailNone, String());
  }
  uiHideProgress(script.context(), seconds);
  LaunchResult result;
  result.exitCode =
      executeLaunchScript(script, jvm, &settings.passThroughArgs, settings.consoleRequested);
  result.errorOutput = script.standardError();
  return result;
}

// The launch script's own text for a JVM not found, with the address to
// get Java from; empty when it has neither, so that the string table's
// text is shown.
String noJvmMessage(const LaunchScript* script) {
  if (!script || (script->noJvmMessage().empty() && script->downloadUrl().empty())) return String();
  String text = script->noJvmMessage().empty() ? messageForCode(kMessageNoSuitableJvm)
                                               : script->noJvmMessage();
  if (!script->downloadUrl().empty()) {
    // The address is a sentence of its own, after a text that may end without a stop.
    const char last = text.empty() ? '.' : text[text.length() - 1];
    if (last != '.' && last != '!' && last != '?') text += ".";
    text += " Get Java from " + script->downloadUrl();
  }
  return text;
}

}  // namespace

void LauncherCommands::findJvm(bool showProgress, bool showFailureMessage) {
  const LaunchScript* script = configuration_.launchScript();
  findJvmCommand(configuration_.jvmSearch(), showProgress, showFailureMessage, noJvmMessage(script),
                 script ? script->downloadUrl() : String());
}

void LauncherCommands::verify(bool showProgress, bool showFailureMessage, int32_t fileId) {
  verifyCommand(index_, configuration_.jvmSearch(), showProgress, showFailureMessage, fileId);
}

void LauncherCommands::installJvm(int32_t mode) { installJvmCommand(context_, index_, mode); }

LaunchResult LauncherCommands::launch(const String& descriptorFile, int16_t seconds) {
  LaunchScript* script = configuration_.launchScript();
  if (!script) return nothingLaunched();
  TagFile descriptor;
  logSyntaxErrors(context_, [&] { descriptor.load(descriptorFile); });
  JvmFile jvm(descriptor);
  return runLaunchScript(*script, jvm, seconds);
}

LaunchResult LauncherCommands::ilaunch(int32_t fileId, int16_t seconds) {
  LaunchScript* script = configuration_.launchScript();
  const FileIndexEntry* entry = index_.entryById(fileId);
  if (!script || !entry || entry->type() != kJvmDescriptorFile || !entry->tagFile()) {
    logMessage(context_,
               "Unable to launch the internal launch script with the internal JVM file. Either the "
               "launch script or the JVM file is missing from the launcher.",
               kLogError);
    return nothingLaunched();
  }
  JvmFile jvm(*entry->tagFile());
  return runLaunchScript(*script, jvm, seconds);
}

void LauncherCommands::executeLauncher(int32_t position) {
  executeLauncherCommand(context_, index_, position);
}

}  // namespace tw
