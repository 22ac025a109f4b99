// Input-file runs: the launcher used as a tool by a Java program, which
// writes a tag file naming one ACTION and starts the launcher with
// "-tw:in" and that file.
#ifndef TW_SHELL_INPUT_FILE_RUN_H_
#define TW_SHELL_INPUT_FILE_RUN_H_

#include "core/string.h"

namespace tw {

// Runs the JVM installer into destination, completes the descriptor it left
// there and prints the descriptor's path on standard output.
void installJvmAction(bool showProgress, bool showFailMessage, const String& installer,
                      const String& destination);

}  // namespace tw

#endif  // TW_SHELL_INPUT_FILE_RUN_H_
