// What the run driver hands over to once the options are read: the default
// run of the embedded instructions and the extraction of the payload. They
// and the input-file run (shell/input_file_run.h) share the process's one
// file index and run configuration.
#ifndef TW_SHELL_RUN_MODES_H_
#define TW_SHELL_RUN_MODES_H_

#include <cstdint>

#include "base/string.h"
#include "commands/run_configuration.h"
#include "core/run_context.h"
#include "instructions/instructions.h"
#include "payload/file_index.h"

namespace tw {

// What keeps a second instance of a launcher from running: enter claims
// the name for this process, or shows the instance that holds it and
// answers false. Only the windowed launcher has one.
class InstanceGate {
 public:
  virtual ~InstanceGate() = default;
  virtual bool enter(const String& name) = 0;
};

// What shows the payload's splash image while the run starts: bitmap is a
// checked splash bitmap (payload/splash_bitmap.h), shown for at most
// timeoutSeconds. Only the windowed launcher has one.
class SplashScreen {
 public:
  virtual ~SplashScreen() = default;
  virtual void show(const String& bitmap, int32_t timeoutSeconds) = 0;
};

// The launcher file's index and the configuration built from it, read once
// per run; runLauncher owns it, beside the run context it works in.
struct LauncherRun {
  explicit LauncherRun(RunContext& runContext)
      : context(runContext), configuration(runContext, &index) {
    configuration.jvmSearch().rememberVerifications();
  }
  LauncherRun(const LauncherRun&) = delete;
  LauncherRun& operator=(const LauncherRun&) = delete;

  RunContext& context;
  FileIndex index;
  RunConfiguration configuration;
  bool configured = false;               // the embedded tag files have been taken
  InstanceGate* instanceGate = nullptr;  // not owned; null: no single instance
  SplashScreen* splash = nullptr;        // not owned; null: no splash
};

// Loads the file index (with its tag files when asked) unless it is loaded
// already, and builds the configuration from its tag files once; a failure
// gets the text of message code 8 in front.
void loadFileIndex(LauncherRun& run, bool withTagFiles);

// Loads the file index with its tag files and runs the instructions. Throws
// LauncherException. With a gate and a launch script that names a single
// instance, a second instance runs nothing and ends with exit value 0.
// With a splash screen, the payload's first splash entry is shown before
// the instructions run; a damaged one is logged and skipped.
RunResult runEmbeddedInstructions(LauncherRun& run);

// Writes every embedded file into the current directory. Throws
// LauncherException.
void extractEmbeddedFiles(LauncherRun& run);

}  // namespace tw

#endif  // TW_SHELL_RUN_MODES_H_
