/*
 * Turns a script's COMMAND text into the final command for one JVM. The text goes through three
 * passes in a fixed order: %NAME%(...) functions, the JVM's @NAME@ variables, then #NAME#
 * environment variables. A function can queue environment variables, which are set between the
 * second and third pass. Paths and literals stay protected through all passes and are revealed
 * only in the finished text. Any script error logs the command and throws.
 */
#include "launch/launch_script.h"

#include "base/exceptions.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "core/log.h"
#include "core/run_context.h"
#include "files/temp_area.h"
#include "launch/application_archive.h"
#include "launch/classpath.h"
#include "launch/java_options.h"
#include "launch/script_arguments.h"
#include "platform/saved_variable.h"
#include "platform/system.h"

namespace tw {

namespace {

// Names are matched exactly.
const LaunchFunction kFunctions[] = {
    {"TEMP_DIR", 0, 0, "TEMP_DIR function takes 0 arguments."},
    {"APPLICATION_ARCHIVE", 0, 1, "APPLICATION_ARCHIVE function takes 0 arguments."},
    {"LAUNCHER_DIR", 0, 0, "LAUNCHER_DIR function takes 0 arguments."},
    {"LAUNCHER_FILE", 0, 0, "LAUNCHER_FILE function takes 0 arguments."},
    {"IF_EXISTS", 2, 2, "IF_EXISTS function requires 2 arguments."},
    {"SYSTEMPROP", 2, 2, "SYSTEMPROP function requires 2 arguments."},
    {"RUNTIME_SYSTEMPROP", 0, 0, "RUNTIME_SYSTEMPROP function takes no arguments."},
    {"RUNTIME_JAVAARGS", 0, 0, "RUNTIME_JAVAARGS function takes no arguments."},
    {"REPLACE", 3, 3, "REPLACE function requires 3 arguments."},
    {"LITERAL", 1, 1, "LITERAL function requires 1 argument."},
    {"CP", 0, LaunchFunction::kAnyCount, ""},
};

}  // namespace

// Returns null for an unknown name; the caller turns that into a script error.
const LaunchFunction* findLaunchFunction(const String& name) {
  for (const LaunchFunction& function : kFunctions) {
    if (name == function.name) return &function;
  }
  return nullptr;
}

// kAnyCount as the maximum lifts the upper bound only; the minimum still holds.
bool LaunchFunction::takes(int32_t count) const {
  return count >= minArguments && (maxArguments == kAnyCount || count <= maxArguments);
}

// Each end is treated on its own, so "a loses its one quote too. A lone quote goes in the first
// step, and the second empty check then guards the index.
void stripQuotes(String& text) {
  if (!text.empty() && text[0] == '"') text.erase(0, 1);
  if (!text.empty() && text[text.length() - 1] == '"') text.erase(text.length() - 1);
}

LaunchScript::LaunchScript(RunContext& context, const TagFile& tags, bool capture,
                           const FileIndex* payload)
    : context_(context),
      command_(tags.value("COMMAND", 0)),
      capture_(capture),
      displayConsole_(tags.boolValue("DISPLAY_CONSOLE", false)),
      autoWorkingDirectory_(tags.boolValue("AUTO_SET_WORKING_DIR", true)),
      includeEmbeddedArchives_(true),
      description_(tags.value("DESC", 0)),
      archive_(tags.value("ARCHIVE", 0)),
      singleInstance_(tags.value("SINGLE_INSTANCE", 0)),
      noJvmMessage_(tags.value("NO_JVM_MESSAGE", 0)),
      downloadUrl_(tags.value("DOWNLOAD_URL", 0)),
      payload_(payload) {
  // A missing, unreadable or negative SPLASH_TIMEOUT leaves splashTimeout_ at its initial value; 0
  // is accepted.
  int32_t seconds = 0;
  if (tags.valueCount("SPLASH_TIMEOUT") > 0 && parseLong(tags.value("SPLASH_TIMEOUT"), seconds) &&
      seconds >= 0) {
    splashTimeout_ = seconds;
  }
}

// Makes a script from a bare command, without tags. Members not listed here keep their
// initializers, and applicationClasspath_ is turned off.
LaunchScript::LaunchScript(RunContext& context, const String& command, bool capture,
                           bool includeEmbeddedArchives, const FileIndex* payload)
    : context_(context),
      command_(command),
      capture_(capture),
      includeEmbeddedArchives_(includeEmbeddedArchives),
      applicationClasspath_(false),
      payload_(payload) {}

// Does not return. Callers rely on that: resolveFunction uses the function pointer right after the
// null check that calls this.
void LaunchScript::scriptError(const String& text, const String& message) {
  logMessage(context_, "Launch command:", kLogPlain);
  logMessage(context_, revealPaths(wholeText(text)), kLogPlain);
  throw LauncherException("Launch script error: " + message);
}

void LaunchScript::expansionError(const String& text, const String& message) {
  scriptError(text, message);
}

// Only queues the variable. buildCommand sets it after the function and JVM passes, and writes
// logLine once the whole build has succeeded.
void LaunchScript::setEnvironmentAfterBuild(const String& name, const String& value,
                                            const String& logLine) {
  pendingVariables_.push_back({name, value, logLine});
}

String LaunchScript::buildCommand(JvmFile& jvm) {
  // Clears the per-build state on every way out, also when a pass throws, so that currentJvm_
  // cannot outlive the caller's jvm.
  struct BuildScope {
    LaunchScript& script;
    ~BuildScope() {
      script.currentJvm_ = nullptr;
      script.pendingVariables_.clear();
    }
  } scope{*this};
  currentJvm_ = &jvm;
  pendingVariables_.clear();

  // Functions go first so that @NAME@ and #NAME# in their results are still expanded, unless the
  // result was protected as literal.
  String text = expand(command_, '%');
  text = jvm.expandVariables(text);
  // The class path variable is in place for the environment pass, so that
  // #NAME# of it gives the class path; it is taken back if that pass fails.
  std::vector<const PendingVariable*> applied;
  std::vector<sys::SavedVariable> previous;
  for (const PendingVariable& variable : pendingVariables_) {
    // The old value must be read before setting the new one. It is kept only if the setting
    // worked, so a failed variable is neither restored nor logged.
    sys::SavedVariable before(variable.name);
    if (!sys::setEnvironment(variable.name.cStr(), revealPaths(variable.value)).ok()) {
      logMessage(context_, "Unable to set the environment variable " + variable.name + ".",
                 kLogWarning);
      continue;
    }
    previous.push_back(before);
    applied.push_back(&variable);
  }
  try {
    text = expand(text, '#');
  } catch (...) {
    // Restored newest first, because a name may be queued twice: if A goes from x to 1 to 2, the
    // saved values are x and 1, and only the backward order ends at x.
    for (auto value = previous.rbegin(); value != previous.rend(); ++value) value->restore();
    throw;
  }
  for (const PendingVariable* variable : applied) {
    logMessage(context_, revealPaths(variable->logLine), kLogPlain);
  }
  // Revealing any earlier would let a pass read a %, @ or # inside a path as a token.
  return revealPaths(text);
}

// On entry start and end are the positions of the two delimiters: for #HOME# at the beginning of
// the text they are 0 and 5, and the name is the four characters between.
void LaunchScript::resolve(String& text, char delimiter, uint32_t start, uint32_t& end) {
  if (delimiter == '%') {
    resolveFunction(text, start, end);
    return;
  }
  if (delimiter == '#') {
    String value;
    sys::getEnvironment(text.substr(start + 1, end - start - 1).cStr(), value);
    replaceToken(text, start, end, value, end);
  }
}

void LaunchScript::resolveFunction(String& text, uint32_t start, uint32_t& end) {
  const String name = text.substr(start + 1, end - start - 1);
  const LaunchFunction* function = findLaunchFunction(name);
  if (!function) scriptError(text, "Invalid function name (" + name + ").");
  // Arguments begin right after the closing %. In %LAUNCHER_DIR%() that delimiter is at 13, so
  // parsing starts at 14.
  ParsedArguments parsed = parseArguments(text, end + 1);
  if (parsed.error) {
    // The position is converted to one in the whole text, because that is the text scriptError
    // logs.
    scriptError(text, String(parsed.error) + " (near character " +
                          decimal(wholePosition(text, parsed.errorPosition)) + ")");
  }
  if (!function->takes(parsed.arguments.count())) scriptError(text, function->wrongCount);
  const String value = callFunction(name, parsed.arguments, text);
  // replaceToken takes the last character to replace, not the one after it, hence parsed.end - 1:
  // name and argument list vanish together.
  replaceToken(text, start, parsed.end - 1, value, end);
}

String LaunchScript::callFunction(const String& name, const StringList& arguments,
                                  const String& text) {
  // Set only while buildCommand runs, so this function must not be called outside a build. The
  // argument count has been checked already, which makes the at() calls below valid.
  JvmFile& jvm = *currentJvm_;
  // Paths of the machine are data: no later pass may read tokens in them.
  if (name == "TEMP_DIR") return literalPath(withoutTrailingSeparators(baseTempDir(context_)));
  if (name == "APPLICATION_ARCHIVE") {
    return literalPath(arguments.count() == 0 ? applicationArchive(context_, payload_)
                                              : applicationArchive(context_, arguments.at(0)));
  }
  if (name == "LAUNCHER_DIR") return literalPath(context_.settings.originalLauncherDirectory());
  if (name == "LAUNCHER_FILE") return literalPath(context_.settings.launcherFile());
  if (name == "IF_EXISTS") {
    // A tag that is absent and one that is empty count alike: the second argument is dropped.
    if (jvm.descriptor().value(arguments.at(0), 0).empty()) return String();
    return jvm.expandVariables(arguments.at(1));
  }
  if (name == "SYSTEMPROP") return systemProperty(jvm, arguments.at(0), arguments.at(1));
  if (name == "RUNTIME_SYSTEMPROP") return runtimeSystemProperties(context_.settings, jvm);
  if (name == "RUNTIME_JAVAARGS") return runtimeJavaArgs(context_.settings, jvm);
  // Text that must reach the command as written: no pass reads a %, @ or #
  // in it.
  if (name == "LITERAL") return literalText(arguments.at(0));
  if (name == "REPLACE") {
    const String search = jvm.expandVariables(arguments.at(0));
    const String replacement = jvm.expandVariables(arguments.at(1));
    const String& subject = arguments.at(2);
    // An empty search text would match everywhere: the subject stays.
    if (search.empty()) return subject;
    // Computed in 64 bits so that neither this sum nor the one in the loop can wrap around.
    const uint64_t limit = static_cast<uint64_t>(subject.length()) + kMaxGrowth;
    String result;
    uint32_t from = 0;
    // The search resumes behind each hit and never looks at inserted text, so a replacement that
    // contains the search text cannot loop. Replacing aa by b in aaa gives ba.
    for (uint32_t hit; (hit = subject.find(search, from)) != String::npos;
         from = hit + search.length()) {
      if (static_cast<uint64_t>(result.length()) + (hit - from) + replacement.length() > limit) {
        scriptError(text, "REPLACE function result is too long.");
      }
      result.append(subject, from, hit - from).append(replacement);
    }
    return result.append(subject, from, subject.length() - from);
  }
  // Every name without a branch above ends here, so a new entry in kFunctions also needs its own
  // branch or it would act as CP.
  return buildClasspath(*this, arguments);  // CP
}

}  // namespace tw
