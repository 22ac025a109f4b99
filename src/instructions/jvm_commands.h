// The commands that find, verify, install and launch a JVM, and start an
// embedded launcher. The interpreter reads and checks their arguments and
// calls these.
#ifndef TW_INSTRUCTIONS_JVM_COMMANDS_H_
#define TW_INSTRUCTIONS_JVM_COMMANDS_H_

#include <cstdint>

#include "core/string.h"

namespace tw {

void findJvmCommand(bool showProgress, bool showFailureMessage);
void verifyCommand(bool showProgress, bool showFailureMessage, int32_t fileId);
void installJvmCommand(int32_t mode);
int32_t launchCommand(const String& descriptorFile, int16_t seconds);
int32_t ilaunchCommand(int32_t fileId, int16_t seconds);
void executeLauncherCommand(int32_t position);

}  // namespace tw

#endif  // TW_INSTRUCTIONS_JVM_COMMANDS_H_
