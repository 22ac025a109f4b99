// Running a launch script's command: working directory, extra arguments,
// the environment the Java program inherits, and the output log.
#include "base/paths.h"
#include "core/log.h"
#include "core/run_context.h"
#include "launch/launch_script.h"
#include "payload/file_layout.h"
#include "platform/command_line.h"
#include "platform/saved_variable.h"
#include "platform/system.h"
#include "process/child_process.h"
#include "tags/tag_text.h"

namespace tw {

namespace {

const char kJavaHomeVariable[] = "JAVA_HOME";

void setVariable(RunContext& context, const String& name, const String& value) {
  if (name.empty() || !sys::setEnvironment(name.cStr(), value)) {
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

int32_t LaunchScript::run(JvmFile& jvm, const StringList* extraArguments, bool consoleRequested) {
  String command = buildCommand(jvm);
  const String workingDirectory =
      autoWorkingDirectory_ ? launcherWorkingDirectory(context_.settings) : String();
  if (extraArguments) {
    for (int32_t i = 0; i < extraArguments->count(); ++i) {
      command.append(' ').append(sys::quoteArgument(extraArguments->at(i)));
    }
  }
  logMessage(context_,
             "Executing launch script command: " + command +
                 (autoWorkingDirectory_ ? " in working directory " + workingDirectory
                                        : String(" in current working directory")),
             kLogPlain);

  const bool console = displayConsole_ || consoleRequested;
  const bool capture = console ? false : capture_;
  int32_t exitCode;
  {
    sys::ScopedVariable javaHome(kJavaHomeVariable);
    setVariable(context_, kJavaHomeVariable, jvm.descriptor().value(kJvmHomeTag, 0));
    const int32_t kind = ownLauncherKind(context_);
    if (kind == 0 || kind == 2) setWizardEnvironment(context_, jvm.descriptor());

    ChildOptions options;
    options.workingDirectory = workingDirectory;
    options.showConsole = console;
    options.capture = capture;
    options.wait = true;
    options.standardOutput = &standardOutput_;
    options.standardError = &standardError_;
    exitCode = runChild(command, options);
  }
  if (!console && capture_) {
    logMessage(context_, "Output from the launch script execution", kLogPlain);
    logMessage(context_, "StdOut:", kLogPlain);
    logMessage(context_, standardOutput_, kLogPlain);
    logMessage(context_, "ErrOut:", kLogPlain);
    logMessage(context_, standardError_, kLogPlain);
  }
  return exitCode;
}

}  // namespace tw
