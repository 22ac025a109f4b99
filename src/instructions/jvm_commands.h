// The commands that find, verify, install and launch a JVM, and start an
// embedded launcher. The interpreter reads and checks their arguments and
// hands them to this interface; the launcher's implementation lives above
// the interpreter (commands/), and tests give it recorded fakes.
#ifndef TW_INSTRUCTIONS_JVM_COMMANDS_H_
#define TW_INSTRUCTIONS_JVM_COMMANDS_H_

#include <cstdint>

#include "base/string.h"

namespace tw {

// What a LAUNCH or ILAUNCH gives back: the launched program's exit code
// (-1 when there was nothing to launch) and what it wrote to its error
// output. When nothing was launched, the error output of an earlier launch
// stays the run's last one.
struct LaunchResult {
  int32_t exitCode = 0;
  String errorOutput;
  bool launched = true;
};

class JvmCommands {
 public:
  virtual ~JvmCommands() = default;

  virtual void findJvm(bool showProgress, bool showFailureMessage) = 0;
  virtual void verify(bool showProgress, bool showFailureMessage, int32_t fileId) = 0;
  virtual void installJvm(int32_t mode) = 0;
  virtual LaunchResult launch(const String& descriptorFile, int16_t seconds) = 0;
  virtual LaunchResult ilaunch(int32_t fileId, int16_t seconds) = 0;
  virtual void executeLauncher(int32_t position) = 0;
};

}  // namespace tw

#endif  // TW_INSTRUCTIONS_JVM_COMMANDS_H_
