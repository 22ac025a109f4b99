/*
 * Carries out one input file: reads and parses it, applies it to the run's configuration, loads
 * the file index, sets up the progress display and then performs the one ACTION the file names.
 * Only RUN_INSTRUCTIONS returns true and leaves the work to the caller; the search, verify and
 * install actions are finished here and return false. A file that cannot be opened, a
 * LauncherException while it is applied and an unknown action each show an error and leave by an
 * exception.
 */
#include "shell/input_file_run.h"

#include <memory>

#include "base/exceptions.h"
#include "commands/jvm_installation.h"
#include "commands/search_actions.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "core/status_display.h"
#include "payload/file_index.h"
#include "platform/byte_reader.h"
#include "shell/run_modes.h"
#include "tags/tag_file.h"

namespace tw {

namespace {

const char kVerifyJvmIncomplete[] =
    "TO execute the VERIFY_JVM action, you must also provide values in the input file for "
    "VERIFY_JVM_FILE and VERIFY_JVM_HOME.";

// The argument without one leading and one trailing double quote.
String unquoted(const String& argument) {
  // Works on a copy, because the caller still needs the argument as it was given.
  String name(argument);
  if (!name.empty() && name[0] == '"') name.erase(0, 1);
  // Tested for empty again: an argument that is a single quote has nothing left after the first
  // erase, and length() - 1 would then be no valid index.
  if (!name.empty() && name[name.length() - 1] == '"') name.erase(name.length() - 1);
  return name;
}

// Reads the input file and switches the run log to its LOGFILE.
std::unique_ptr<TagFile> readInputFile(RunContext& context, const String& argument) {
  const String name = unquoted(argument);
  FileReader file;
  if (name.empty() || !file.open(name).ok()) {
    throw LauncherException(messageForCode(kMessageOpenInputFile));
  }
  // Written before the switch below, so it goes to the log in use until then; LOGFILE is known
  // only once the file is parsed.
  logMessage(context, "Loading input file " + argument, kLogPlain);
  auto input = std::make_unique<TagFile>();
  logSyntaxErrors(context, [&] { input->parse(file, argument, 0, -1); });
  setLogFile(context, input->value("LOGFILE", 0));
  return input;
}

}  // namespace

bool runInputFile(LauncherRun& run, const String& argument, int32_t& result) {
  std::unique_ptr<TagFile> input;
  try {
    input = readInputFile(run.context, argument);
  } catch (const LauncherException& failure) {
    uiShowError(run.context, messageForCode(kMessageInputFile) + failure.message());
    // Shown here and thrown on, so the caller still learns that the run failed.
    throw;
  }
  try {
    run.configuration.applyInputFile(*input);
  } catch (const LauncherException& failure) {
    uiShowError(run.context, failure.message());
    throw;
  }
  loadFileIndex(run, true);

  const bool showProgress = input->boolValue("SHOW_PROGRESS", false);
  const bool showFailMessage = input->boolValue("SHOW_FAIL_MSG", false);
  // Either tag brings up the display, but only SHOW_PROGRESS sets it to 0; with SHOW_FAIL_MSG
  // alone it is shown without a progress value.
  if (showProgress || showFailMessage) {
    uiShowProgress(run.context);
    if (showProgress) uiSetProgress(run.context, 0);
  } else {
    uiHideProgress(run.context, 0);
  }

  JvmSearch& search = run.configuration.jvmSearch();
  const String action = input->value("ACTION", 0);
  if (action == "RUN_INSTRUCTIONS") return true;
  if (action == "SEARCH" || action == "SEARCH_ALL") {
    if (action == "SEARCH") {
      searchAction(search, showProgress, showFailMessage);
    } else {
      searchAllAction(search, showProgress, showFailMessage);
    }
    uiSetProgress(run.context, 100);
    return false;
  }
  if (action == "VERIFY_JVM") {
    const String file = input->value("VERIFY_JVM_FILE", 0);
    const String home = input->value("VERIFY_JVM_HOME", 0);
    if (file.empty() || home.empty()) {
      logMessage(run.context, kVerifyJvmIncomplete, kLogError);
      // The one place that changes result. The missing value is reported in the log and by -1, not
      // by an exception, and progress is not set to 100.
      result = -1;
    } else {
      verifyJvmAction(search, showProgress, showFailMessage, file, home);
      uiSetProgress(run.context, 100);
    }
    return false;
  }
  if (action == "INSTALL_JVM") {
    const String installer = input->value("INSTALL_JVM_EXE", 0);
    const String destination = input->value("INSTALL_JVM_DEST", 0);
    if (!installer.empty() && !destination.empty()) {
      installJvmAction(run.context, showProgress, installer, destination);
    }
    uiSetProgress(run.context, 100);
    return false;
  }
  // Reached by any ACTION not matched above; the comparisons take the whole value, so the message
  // repeats it as it was read.
  const String message = messageForCode(kMessageInvalidAction) + action;
  uiShowError(run.context, message);
  throw LauncherException(message);
}

}  // namespace tw
