// Input-file runs: the launcher used as a tool by a Java program, which
// writes a tag file naming one ACTION and starts the launcher with "-tw:in"
// and that file.
#ifndef TW_SHELL_INPUT_FILE_RUN_H_
#define TW_SHELL_INPUT_FILE_RUN_H_

#include <cstdint>

#include "base/string.h"
#include "shell/run_modes.h"

namespace tw {

// Carries out the input file named by "-tw:in"; may change result. Returns
// whether its action asks for the default run (RUN_INSTRUCTIONS).
bool runInputFile(LauncherRun& run, const String& inputFile, int32_t& result);

}  // namespace tw

#endif  // TW_SHELL_INPUT_FILE_RUN_H_
