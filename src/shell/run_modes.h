// What the run driver hands over to once the options are read: the default
// run of the embedded instructions, the extraction of the payload, and the
// input-file run.
#ifndef TW_SHELL_RUN_MODES_H_
#define TW_SHELL_RUN_MODES_H_

#include <cstdint>

#include "core/string.h"

namespace tw {

// Loads the file index (with its tag files when asked) unless it is loaded
// already; a failure gets the text of message code 8 in front.
void loadFileIndex(bool withTagFiles);

// Loads the file index with its tag files and runs the instructions; the
// instructions' result. Throws LauncherException.
int32_t runEmbeddedInstructions();

// Writes every embedded file into the current directory. Throws
// LauncherException.
void extractEmbeddedFiles();

// Carries out the input file named by "-tw:in"; may change result. Returns
// whether the default run still follows.
bool runInputFile(const String& inputFile, int32_t& result);

}  // namespace tw

#endif  // TW_SHELL_RUN_MODES_H_
