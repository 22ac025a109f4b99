// The run modes that the driver hands over to once the options are read.
#include "shell/run_modes.h"

#include "core/exceptions.h"
#include "instructions/instructions.h"
#include "payload/file_index.h"
#include "shell/ui.h"

namespace tw {

void loadFileIndex(bool withTagFiles) {
  try {
    fileIndex.readIndex(withTagFiles);
  } catch (const LauncherException& failure) {
    throw LauncherException(messageForCode(kMessageFileIndex) + failure.message());
  }
}

int32_t runEmbeddedInstructions() {
  loadFileIndex(true);
  return runInstructions();
}

void extractEmbeddedFiles() {
  loadFileIndex(false);
  try {
    fileIndex.extractAll();
  } catch (const LauncherException& failure) {
    throw LauncherException(messageForCode(kMessageExtract) + failure.message());
  }
}

}  // namespace tw
