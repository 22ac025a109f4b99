// A launch script: the template of the Java command line and how it runs.
//
// The template holds three kinds of tokens, expanded in this order by
// buildCommand: functions %NAME%(arguments) computed by the launcher,
// variables @NAME@ from the JVM descriptor, and environment variables
// #NAME#. A value is scanned again for its own kind of token, except the
// paths that come from the machine (temporary folders, the launcher's
// path, the JVM home and the matched-JVM file), which no pass expands.
#ifndef TW_LAUNCH_LAUNCH_SCRIPT_H_
#define TW_LAUNCH_LAUNCH_SCRIPT_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "base/chunked_text.h"
#include "base/string.h"
#include "base/string_list.h"
#include "core/run_context.h"
#include "core/token_expander.h"
#include "jvm/jvm_file.h"
#include "payload/file_index.h"
#include "tags/tag_file.h"

namespace tw {

// The text the commands of a launch script wrote to their two streams.
struct LaunchOutput {
  ChunkedText standardOutput;
  ChunkedText standardError;
};

class LaunchScript : public TokenExpander {
 public:
  // From a launch script tag file: COMMAND, DISPLAY_CONSOLE (false),
  // AUTO_SET_WORKING_DIR (true), DESC, ARCHIVE, SINGLE_INSTANCE, NO_JVM_MESSAGE,
  // DOWNLOAD_URL and SPLASH_TIMEOUT. The embedded-file
  // functions take the application and class path archives from payload
  // (none when null); it must outlive this object.
  LaunchScript(RunContext& context, const TagFile& tags, bool capture,
               const FileIndex* payload = nullptr);
  // From a command text (the JVM verification): no console, the launcher's
  // directory as working directory, no description or archive, and a class
  // path function without the application's sources (applicationClasspath).
  LaunchScript(RunContext& context, const String& command, bool capture,
               bool includeEmbeddedArchives, const FileIndex* payload = nullptr);

  RunContext& context() const { return context_; }
  const String& description() const { return description_; }
  const String& command() const { return command_; }
  const String& archive() const { return archive_; }
  // The name that makes the launcher run once per user session (empty for
  // no limit): a second start with the same name shows the first one.
  const String& singleInstance() const { return singleInstance_; }
  // What the user reads when no JVM is found (NO_JVM_MESSAGE), and where
  // Java is to be had (DOWNLOAD_URL); empty when the script has none.
  const String& noJvmMessage() const { return noJvmMessage_; }
  const String& downloadUrl() const { return downloadUrl_; }
  // How many seconds a windowed launcher shows its splash at most
  // (SPLASH_TIMEOUT): kDefaultSplashTimeout when the script has none or a
  // value that is no number of zero or more; 0 shows no splash.
  static constexpr int32_t kDefaultSplashTimeout = 30;
  int32_t splashTimeout() const { return splashTimeout_; }
  bool includeEmbeddedArchives() const { return includeEmbeddedArchives_; }
  // Whether the class path function gathers the application's class path
  // (launch/classpath.h); a command text's takes only the JVM's own
  // entries and its arguments, so that a long class path of the
  // application neither slows down nor breaks the verification.
  bool applicationClasspath() const { return applicationClasspath_; }
  const FileIndex* payload() const { return payload_; }

  // The command with every function, variable and environment variable
  // expanded, for jvm. Throws LauncherException for a malformed template
  // and for failures of the functions; the environment is changed (by a
  // class path that goes into a variable) only when the whole command
  // could be built.
  String buildCommand(JvmFile& jvm);

  // How the command runs (executeLaunchScript of launch/launch_run.h): in
  // a console of its own (DISPLAY_CONSOLE), with its output captured when
  // there is no console, in the launcher's directory or the current one
  // (AUTO_SET_WORKING_DIR).
  bool displayConsole() const { return displayConsole_; }
  bool capture() const { return capture_; }
  bool autoWorkingDirectory() const { return autoWorkingDirectory_; }

  // What the launched commands wrote, over every run of this object; each
  // run appends to it.
  LaunchOutput& output() { return output_; }
  // The captured texts, each as one String (a copy).
  String standardOutput() const { return output_.standardOutput.text(); }
  String standardError() const { return output_.standardError.text(); }

  // The descriptor of the JVM whose command is being built; only valid
  // inside buildCommand.
  JvmFile& currentJvm() const { return *currentJvm_; }

  // Sets an environment variable (the class path handed over in a
  // variable) before the environment pass, so that the command's #NAME#
  // sees it, and logs logLine once the command is built; a build that
  // fails leaves the variable as it was.
  void setEnvironmentAfterBuild(const String& name, const String& value, const String& logLine);

  // Logs the text being expanded and throws "Launch script error: " +
  // message.
  [[noreturn]] void scriptError(const String& text, const String& message);

 protected:
  void resolve(String& text, char delimiter, uint32_t start, uint32_t& end) override;
  [[noreturn]] void expansionError(const String& text, const String& message) override;

 private:
  struct PendingVariable {
    String name;
    String value;
    String logLine;
  };

  void resolveFunction(String& text, uint32_t start, uint32_t& end);
  String callFunction(const String& name, const StringList& arguments, const String& text);

  RunContext& context_;
  String command_;
  bool capture_ = true;
  bool displayConsole_ = false;
  bool autoWorkingDirectory_ = true;
  LaunchOutput output_;
  JvmFile* currentJvm_ = nullptr;
  bool includeEmbeddedArchives_ = true;
  bool applicationClasspath_ = true;
  String description_;
  String archive_;
  String singleInstance_;
  String noJvmMessage_;
  String downloadUrl_;
  int32_t splashTimeout_ = kDefaultSplashTimeout;
  const FileIndex* payload_ = nullptr;
  std::vector<PendingVariable> pendingVariables_;
};

// A function of the template: its name, how many string arguments it
// takes, and the message for another number.
struct LaunchFunction {
  static constexpr int32_t kAnyCount = -1;
  const char* name;
  int32_t minArguments;
  int32_t maxArguments;  // kAnyCount: no limit
  const char* wrongCount;

  bool takes(int32_t count) const;
};

// The function of that exact name, or null.
const LaunchFunction* findLaunchFunction(const String& name);

// Removes one double quote at the start of text, if there is one, and then
// one at its end, if there is one.
void stripQuotes(String& text);

}  // namespace tw

#endif  // TW_LAUNCH_LAUNCH_SCRIPT_H_
