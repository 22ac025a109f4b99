// The run modes that the driver hands over to once the options are read.
#include "shell/run_modes.h"

#include "core/exceptions.h"
#include "instructions/instructions.h"
#include "payload/file_index.h"
#include "shell/ui.h"

namespace tw {

namespace {

const uint32_t kCodeExtract = 7;
const uint32_t kCodeFileIndex = 8;

}  // namespace

void loadFileIndex(bool withTagFiles) {
  try {
    fileIndex.readIndex(withTagFiles);
  } catch (const LauncherException& failure) {
    throw LauncherException(messageForCode(kCodeFileIndex) + failure.message());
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
    throw LauncherException(messageForCode(kCodeExtract) + failure.message());
  }
}

}  // namespace tw
