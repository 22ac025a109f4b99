// The launcher's JVM commands, as the interpreter reaches them. Each works
// on the run's file index and configuration.
#ifndef TW_COMMANDS_LAUNCHER_COMMANDS_H_
#define TW_COMMANDS_LAUNCHER_COMMANDS_H_

#include <cstdint>

#include "base/string.h"
#include "commands/run_configuration.h"
#include "core/run_context.h"
#include "instructions/jvm_commands.h"
#include "payload/file_index.h"

namespace tw {

class LauncherCommands : public JvmCommands {
 public:
  LauncherCommands(RunContext& context, FileIndex& index, RunConfiguration& configuration)
      : context_(context), index_(index), configuration_(configuration) {}

  void findJvm(bool showProgress, bool showFailureMessage) override;
  void verify(bool showProgress, bool showFailureMessage, int32_t fileId) override;
  void installJvm(int32_t mode) override;
  LaunchResult launch(const String& descriptorFile, int16_t seconds) override;
  LaunchResult ilaunch(int32_t fileId, int16_t seconds) override;
  void executeLauncher(int32_t position) override;

 private:
  RunContext& context_;
  FileIndex& index_;
  RunConfiguration& configuration_;
};

}  // namespace tw

#endif  // TW_COMMANDS_LAUNCHER_COMMANDS_H_
