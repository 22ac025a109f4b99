/*
 * Turns the argument list into run settings and carries out the run. runLauncher stores the paths
 * and the raw arguments, builds the LauncherRun and hands over to runDriver, whose
 * LauncherException it turns into a result. runDriver walks the arguments once from left to right,
 * so an option that acts at once sees just the settings made before it. The default run waits
 * until the loop is over, and the last option that touched runDefault decides whether it happens.
 */
#include "shell/run_driver.h"

#include <cstdio>

#include "base/exceptions.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "core/run_context.h"
#include "core/status_display.h"
#include "platform/system.h"
#include "shell/input_file_run.h"
#include "shell/run_modes.h"

namespace tw {

namespace {

// A relative home is taken from the current directory now: the Java
// program runs in the launcher's folder, and the home that is checked
// must be the home that is launched.
String fromCurrentDirectory(const String& path) {
  // An empty home stays empty, which keeps it distinct from the current directory, and a path that
  // cannot be resolved is kept as given.
  String full;
  if (path.empty() || !sys::fullPathName(path, full).ok()) return path;
  return full;
}

}  // namespace

RunResult runLauncher(RunContext& context, const StringList& args, const String& launcher,
                      InstanceGate* gate, SplashScreen* splash) {
  RunSettings& settings = context.settings;
  settings.launcherPath = launcher;
  // This is the default; "-tw:orig" replaces it while the options are read.
  settings.originalLauncherPath = launcher;
  for (int32_t i = 0; i < args.count(); ++i) settings.commandLineArgs.append(args.at(i));
  LauncherRun run(context);
  run.instanceGate = gate;
  run.splash = splash;
  try {
    return runDriver(run, args);
  } catch (const LauncherException& failure) {
    uiShowError(context, failure.message());
    logMessage(context, failure.message(), kLogError);
    RunResult failed;
    failed.exitValue = -1;
    // A launch before the failure still has its error output shown.
    if (const Instructions* instructions = run.configuration.instructions()) {
      failed.launchErrorOutput = instructions->launchErrorOutput();
    }
    return failed;
  }
}

RunResult runDriver(LauncherRun& run, const StringList& args) {
  RunSettings& settings = run.context.settings;
  int32_t result = 0;
  bool runDefault = true;
  settings.originalLauncherGiven = false;
  uiSetProgress(run.context, 0);

  const int32_t count = args.count();
  for (int32_t i = 0; i < count; ++i) {
    const String& option = args.at(i);
    // The value is the next argument whatever it looks like. With two arguments, the option at
    // index 1 has none, as 1 + 1 is not below 2.
    const bool hasValue = i + 1 < count;
    if (option == "-tw:log") {
      if (hasValue) {
        // Stepping i over the value keeps the loop from reading it again as an option. The other
        // options with a value do the same.
        setLogFile(run.context, args.at(++i));
      } else {
        // A missing value is recorded but does not end the loop, so later options still count.
        result = -1;
        uiShowError(run.context, messageForCode(kMessageMissingLogFile));
      }
    } else if (option == "-tw:orig") {
      if (hasValue) {
        settings.originalLauncherGiven = true;
        settings.originalLauncherPath = args.at(++i);
      } else {
        result = -1;
        uiShowError(run.context, "Missing original launcher file name.");
      }
    } else if (option == "-tw:tempdir") {
      if (hasValue) settings.tempDirOption = args.at(++i);
    } else if (option == "-tw:silent") {
      settings.silentMode = true;
    } else if (option == "-silent") {
      settings.silentMode = true;
      // Unlike "-tw:silent", this option is also meant for the Java application and is passed on.
      settings.passThroughArgs.append(option);
    } else if (option == "-tw:javahome") {
      if (hasValue) settings.userJavaHome = fromCurrentDirectory(args.at(++i));
    } else if (option == "-tw:extract") {
      extractEmbeddedFiles(run);
      uiSetProgress(run.context, 100);
      runDefault = false;
    } else if (option == "-tw:in") {
      if (hasValue) {
        // An input file that runs the instructions turns the default run
        // on, also after "-tw:version" or "-tw:extract"; a later option
        // may still turn it off.
        runDefault = runInputFile(run, args.at(++i), result);
      } else {
        result = -1;
        uiShowError(run.context, messageForCode(kMessageMissingInputFile));
        runDefault = false;
      }
    } else if (option == "-tw:version") {
      uiShowMessage(run.context, kLauncherVersion);
      runDefault = false;
    } else if (option == "-tw:javaconsole") {
      settings.consoleRequested = true;
    } else if (option == "-accessibility" || option == "-console") {
      settings.consoleRequested = true;
      // Both spellings reach the application as "-console".
      settings.passThroughArgs.append(String("-console"));
    } else if (option == "-cp:p") {
      if (hasValue) settings.classpathPrepend = args.at(++i);
    } else if (option == "-cp:a") {
      if (hasValue) settings.classpathAppend = args.at(++i);
    } else {
      settings.passThroughArgs.append(option);
    }
  }

  RunResult outcome;
  outcome.exitValue = result;
  if (runDefault) {
    // The outcome is replaced as a whole here, so a -1 from a missing option value survives only
    // when the default run is off.
    outcome = runEmbeddedInstructions(run);
    uiSetProgress(run.context, 100);
  }
  return outcome;
}

}  // namespace tw
