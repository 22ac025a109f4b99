// Interim forms of the run modes, until the payload reader, the extraction
// and the input-file runs are in place: each reports plainly that the
// launcher cannot do it yet.
#include "shell/run_modes.h"

#include "core/exceptions.h"
#include "shell/ui.h"

namespace tw {

namespace {

const uint32_t kCodeInputFile = 0;
const uint32_t kCodeExtract = 7;
const uint32_t kCodeFileIndex = 8;

}  // namespace

int32_t runEmbeddedInstructions() {
  throw LauncherException(messageForCode(kCodeFileIndex) +
                          "This launcher build cannot read a payload yet.");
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
