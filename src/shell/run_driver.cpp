#include "shell/run_driver.h"

#include <cstdio>

#include "base/exceptions.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "core/run_settings.h"
#include "core/status.h"
#include "platform/system.h"
#include "shell/input_file_run.h"
#include "shell/run_modes.h"

namespace tw {

namespace {

// A relative home is taken from the current directory now: the Java
// program runs in the launcher's folder, and the home that is checked
// must be the home that is launched.
String fromCurrentDirectory(const String& path) {
  String full;
  if (path.empty() || !sys::fullPathName(path, full).ok()) return path;
  return full;
}

}  // namespace

RunResult runLauncher(const StringList& args, const String& launcher) {
  runSettings.launcherPath = launcher;
  runSettings.originalLauncherPath = launcher;
  for (int32_t i = 0; i < args.count(); ++i) runSettings.commandLineArgs.append(args.at(i));
  try {
    return runDriver(args);
  } catch (const LauncherException& failure) {
    uiShowMessage(failure.message());
    logMessage(failure.message(), kLogError);
    RunResult failed;
    failed.exitValue = -1;
    // A launch before the failure still has its error output shown.
    if (const Instructions* instructions = launcherRun().configuration.instructions()) {
      failed.launchErrorOutput = instructions->launchErrorOutput();
    }
    return failed;
  }
}

RunResult runDriver(const StringList& args) {
  int32_t result = 0;
  bool runDefault = true;
  runSettings.originalLauncherGiven = false;
  uiSetProgress(0);

  const int32_t count = args.count();
  for (int32_t i = 0; i < count; ++i) {
    const String& option = args.at(i);
    const bool hasValue = i + 1 < count;
    if (option == "-tw:log") {
      if (hasValue) {
        setLogFile(args.at(++i));
      } else {
        result = -1;
        uiShowMessage(messageForCode(kMessageMissingLogFile));
      }
    } else if (option == "-tw:orig") {
      if (hasValue) {
        runSettings.originalLauncherGiven = true;
        runSettings.originalLauncherPath = args.at(++i);
      } else {
        result = -1;
        uiShowMessage("Missing original launcher file name.");
      }
    } else if (option == "-tw:tempdir") {
      if (hasValue) runSettings.tempDirOption = args.at(++i);
    } else if (option == "-tw:silent") {
      runSettings.silentMode = true;
    } else if (option == "-silent") {
      runSettings.silentMode = true;
      runSettings.passThroughArgs.append(option);
    } else if (option == "-tw:javahome") {
      if (hasValue) runSettings.userJavaHome = fromCurrentDirectory(args.at(++i));
    } else if (option == "-tw:extract") {
      extractEmbeddedFiles();
      uiSetProgress(100);
      runDefault = false;
    } else if (option == "-tw:in") {
      if (hasValue) {
        // An input file that runs the instructions turns the default run
        // on, also after "-tw:version" or "-tw:extract"; a later option
        // may still turn it off.
        runDefault = runInputFile(args.at(++i), result);
      } else {
        result = -1;
        uiShowMessage(messageForCode(kMessageMissingInputFile));
        runDefault = false;
      }
    } else if (option == "-tw:version") {
      uiShowMessage(kLauncherVersion);
      runDefault = false;
    } else if (option == "-tw:javaconsole") {
      runSettings.consoleRequested = true;
    } else if (option == "-accessibility" || option == "-console") {
      runSettings.consoleRequested = true;
      runSettings.passThroughArgs.append(String("-console"));
    } else if (option == "-cp:p") {
      if (hasValue) runSettings.classpathPrepend = args.at(++i);
    } else if (option == "-cp:a") {
      if (hasValue) runSettings.classpathAppend = args.at(++i);
    } else {
      runSettings.passThroughArgs.append(option);
    }
  }

  RunResult outcome;
  outcome.exitValue = result;
  if (runDefault) {
    outcome = runEmbeddedInstructions();
    uiSetProgress(100);
  }
  return outcome;
}

}  // namespace tw
