// The expansion of a launch command with a JVM descriptor: functions,
// descriptor variables and environment variables. The input is one tag
// file that is both the launch script (COMMAND, ARCHIVE) and the
// descriptor, so that the command's references meet tags that exist.
//
// Functions may make temporary directories and set the environment
// variable the descriptor names; each run removes the one and unsets the
// other, so that runs do not pile up.
#include "launch/launch_script.h"

#include <stdlib.h>

#include <string>

#include "base/exceptions.h"
#include "core/run_context.h"
#include "files/removal.h"
#include "fuzz_support.h"
#include "jvm/jvm_file.h"
#include "platform/system.h"
#include "tags/tag_file.h"

using namespace tw;

namespace {

// A temporary area of this process's own, so that nothing else is touched;
// removed at exit (kept alive until then, which the static below would not
// be).
const String& scratchDirectory() {
  static const String* directory = [] {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tw-fuzz-launch-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    atexit([] { (void)sys::removeDirectory(scratchDirectory()); });
    return new String(pattern + "/");
  }();
  return *directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TagFile tags;
  if (!fuzzing::parseTagText(tags, std::string(reinterpret_cast<const char*>(data), size),
                             "launch")) {
    return 0;
  }
  RunContext context;
  context.settings.tempDirOption = scratchDirectory();
  context.settings.launcherPath = scratchDirectory() + "launcher.exe";
  context.settings.originalLauncherPath = context.settings.launcherPath;
  context.settings.passThroughArgs.append("pass through");

  LaunchScript script(context, tags, true);
  JvmFile jvm(tags);
  try {
    script.buildCommand(jvm);
  } catch (const LauncherException&) {
  }
  const String variable = tags.value("CP_ENV_VAR", 0);
  if (!variable.empty()) (void)sys::removeEnvironment(variable.cStr());
  removeTempFiles(context);
  return 0;
}
