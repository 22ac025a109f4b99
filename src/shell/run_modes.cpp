// Interim forms of the run modes, until the instructions interpreter, the
// extraction and the input-file runs are in place: each reports plainly that
// the launcher cannot do it yet.
#include "shell/run_modes.h"

#include "core/exceptions.h"
#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "shell/ui.h"

namespace tw {

namespace {

const uint32_t kCodeInputFile = 0;
const uint32_t kCodeExtract = 7;
const uint32_t kCodeFileIndex = 8;

}  // namespace

int32_t runEmbeddedInstructions() {
  try {
    fileIndex.readIndex(true);
  } catch (const LauncherException& failure) {
    throw LauncherException(messageForCode(kCodeFileIndex) + failure.message());
  }
  bool hasInstructions = false;
  for (int32_t i = 0; i < fileIndex.entryCount(); ++i) {
    if (fileIndex.entryAt(i)->type() == kInstructionsFile) hasInstructions = true;
  }
  if (!hasInstructions) return -1;
  throw LauncherException("Running instructions is not available yet.");
}

void extractEmbeddedFiles() {
  throw LauncherException(messageForCode(kCodeExtract) +
                          "This launcher build cannot read a payload yet.");
}

bool runInputFile(const String& /*inputFile*/, int32_t& result) {
  result = -1;
  throw LauncherException(messageForCode(kCodeInputFile));
}

}  // namespace tw
