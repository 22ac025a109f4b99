/*
 * Runs one launch script command as a child process and waits for its exit code. The command is
 * built and logged first, then the environment is prepared, the command is fitted to the system's
 * limit and the child is started. JAVA_HOME is changed only for the span of an inner block, while
 * the captured output outlives that block in the script's own LaunchOutput and is logged
 * afterwards.
 */
#include "launch/launch_run.h"

#include "base/paths.h"
#include "core/log.h"
#include "core/run_context.h"
#include "launch/argument_file.h"
#include "payload/file_layout.h"
#include "platform/command_line.h"
#include "platform/saved_variable.h"
#include "platform/system.h"
#include "process/child_process.h"
#include "tags/tag_text.h"

namespace tw {

namespace {

const char kJavaHomeVariable[] = "JAVA_HOME";

// A variable that cannot be set costs a warning, not the run. The empty name is caught before the
// system is asked.
void setVariable(RunContext& context, const String& name, const String& value) {
  if (name.empty() || !sys::setEnvironment(name.cStr(), value).ok()) {
    logMessage(context, "Unable to set the environment variable " + name + ".", kLogWarning);
  }
}

// SET_ENV_FOR_WIZARD: name=value settings, trimmed; a value without "="
// sets the name to the empty text, one without a name is skipped.
void setWizardEnvironment(RunContext& context, const TagFile& descriptor) {
  const int32_t count = descriptor.valueCount("SET_ENV_FOR_WIZARD");
  for (int32_t i = 0; i < count; ++i) {
    const String setting =
        trimBlanks(descriptor.value("SET_ENV_FOR_WIZARD", static_cast<uint32_t>(i)));
    if (setting.empty()) continue;
    // Splitting at the first "=" keeps later ones in the value: X=x=y sets X to x=y.
    const uint32_t equals = setting.find('=');
    if (equals == String::npos) {
      setVariable(context, setting, String());
      continue;
    }
    const String name = trimBlanks(setting.substr(0, equals));
    if (name.empty()) {
      logMessage(context,
                 "The SET_ENV_FOR_WIZARD value " + setting +
                     " names no environment variable; it is skipped.",
                 kLogWarning);
      continue;
    }
    setVariable(context, name, trimBlanks(setting.substr(equals + 1)));
  }
}

// The running launcher's directory; a path without a separator stays whole.
String launcherWorkingDirectory(const RunSettings& settings) {
  const String launcher = settings.launcherFile();
  const uint32_t separator = launcher.rfind(kPathSeparator);
  return separator == String::npos ? launcher : launcher.substr(0, separator);
}

}  // namespace

int32_t executeLaunchScript(LaunchScript& script, JvmFile& jvm, const StringList* extraArguments,
                            bool consoleRequested) {
  RunContext& context = script.context();
  // Building comes before any logging of the command and before JAVA_HOME changes, so a malformed
  // script fails without either.
  String command = script.buildCommand(jvm);
  const bool ownDirectory = script.autoWorkingDirectory();
  const String workingDirectory =
      ownDirectory ? launcherWorkingDirectory(context.settings) : String();
  // Extra arguments join after the build, so a %, @ or # in them is not taken for a token.
  if (extraArguments) {
    for (int32_t i = 0; i < extraArguments->count(); ++i) {
      command.append(' ').append(sys::quoteArgument(extraArguments->at(i)));
    }
  }
  logMessage(context,
             "Executing launch script command: " + command +
                 (ownDirectory ? " in working directory " + workingDirectory
                               : String(" in current working directory")),
             kLogPlain);

  const bool console = script.displayConsole() || consoleRequested;
  // A console run never captures, whatever the script asks; the logging below tests the same
  // condition.
  const bool capture = console ? false : script.capture();
  LaunchOutput& output = script.output();
  int32_t exitCode;
  {
    // Remembers JAVA_HOME before the next line overwrites it and puts it back at the end of the
    // block, also when commandWithinSystemLimit or runChild throws. The SET_ENV_FOR_WIZARD
    // variables have no such guard and stay set in the launcher.
    sys::ScopedVariable javaHome(kJavaHomeVariable);
    setVariable(context, kJavaHomeVariable, jvm.descriptor().value(kJvmHomeTag, 0));
    const int32_t kind = ownLauncherKind(context);
    if (kind == 0 || kind == 2) setWizardEnvironment(context, jvm.descriptor());

    ChildOptions options;
    options.workingDirectory = workingDirectory;
    options.showConsole = console;
    options.capture = capture;
    options.wait = true;
    // The child's output goes straight into the script's output object, which callers can still
    // read after this function returns.
    options.standardOutput = &output.standardOutput;
    options.standardError = &output.standardError;
    options.progress = &context.display();
    // Measured with the child's environment in place.
    command = commandWithinSystemLimit(context, jvm.descriptor().value(kJvmHomeTag, 0), command);
    exitCode = runChild(command, options);
  }
  if (!console && script.capture()) {
    logMessage(context, "Output from the launch script execution", kLogPlain);
    logMessage(context, "StdOut:", kLogPlain);
    logMessage(context, output.standardOutput, kLogPlain);
    logMessage(context, "ErrOut:", kLogPlain);
    logMessage(context, output.standardError, kLogPlain);
  }
  return exitCode;
}

}  // namespace tw
