#include "shell/run_driver.h"

#include <cstdio>

#include "core/exceptions.h"
#include "core/log.h"
#include "shell/process_state.h"
#include "shell/run_modes.h"
#include "shell/ui.h"

namespace tw {

namespace {

// The directory part of a path: up to, not including, its last slash or
// backslash; empty when it has neither.
String directoryOf(const String& path) {
  uint32_t separator = path.findLastOf("/\\");
  return separator == String::npos ? String() : path.substr(0, separator);
}

}  // namespace

int32_t runLauncher(const StringList& args, const String& launcher) {
  launcherPath = launcher;
  originalLauncherPath = launcher;
  for (int32_t i = 0; i < args.count(); ++i) commandLineArgs.append(args.at(i));
  try {
    return runDriver(args);
  } catch (const LauncherException& failure) {
    uiShowMessage(failure.message());
    logMessage(failure.message(), kLogError);
    return -1;
  }
}

int32_t runDriver(const StringList& args) {
  int32_t result = 0;
  bool runDefault = true;
  originalLauncherGiven = false;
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
        originalLauncherGiven = true;
        originalLauncherPath = args.at(++i);
      } else {
        result = -1;
        uiShowMessage("Missing original launcher file name.");
      }
    } else if (option == "-tw:tempdir") {
      if (hasValue) tempDirOption = args.at(++i);
    } else if (option == "-tw:silent") {
      uiSetSilent(true);
    } else if (option == "-silent") {
      uiSetSilent(true);
      passThroughArgs.append(option);
    } else if (option == "-tw:javahome") {
      if (hasValue) userJavaHome = args.at(++i);
    } else if (option == "-tw:extract") {
      extractEmbeddedFiles();
      uiSetProgress(100);
      runDefault = false;
    } else if (option == "-tw:in") {
      if (hasValue) {
        // An input file that runs the instructions leaves the choice as it
        // was (an earlier "-tw:version" still prevents the default run).
        if (!runInputFile(args.at(++i), result)) runDefault = false;
      } else {
        result = -1;
        uiShowMessage(messageForCode(kMessageMissingInputFile));
        runDefault = false;
      }
    } else if (option == "-tw:version") {
      uiShowMessage(kLauncherVersion);
      runDefault = false;
    } else if (option == "-tw:javaconsole") {
      consoleRequested = true;
    } else if (option == "-accessibility" || option == "-console") {
      consoleRequested = true;
      passThroughArgs.append(String("-console"));
    } else if (option == "-cp:p") {
      if (hasValue) classpathPrepend = args.at(++i);
    } else if (option == "-cp:a") {
      if (hasValue) classpathAppend = args.at(++i);
    } else {
      passThroughArgs.append(option);
    }
  }

  if (runDefault) {
    result = runEmbeddedInstructions();
    uiSetProgress(100);
  }
  return result;
}

int32_t launcherKind(const char* path) {
  const bool own = launcherPath == path;
  if (own && launcherKindCache != -1) return launcherKindCache;
  int32_t kind = -1;
  if (std::FILE* file = std::fopen(path, "rb")) {
    if (std::fseek(file, -9, SEEK_END) == 0) {
      int byte = std::fgetc(file);
      if (byte != EOF) kind = byte;
    }
    std::fclose(file);
  }
  if (own) launcherKindCache = kind;
  return kind;
}

String launcherFile() { return launcherPath; }

String launcherDirectory() { return directoryOf(launcherPath); }

String originalLauncherFile() { return originalLauncherPath; }

String originalLauncherDirectory() { return directoryOf(originalLauncherPath); }

}  // namespace tw
