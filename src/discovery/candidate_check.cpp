/*
 * Puts a JVM home through checks ordered from cheap to costly: missing input, line breaks, an
 * existing executable, whether it is safe to run, and last the verifier. The first check that
 * fails returns null, so nothing below it runs. From the moment the detail line is set, each of
 * the early exits before the verifier counts steps itself. A descriptor's own home takes the same
 * path, after a test that the descriptor has properties to verify.
 */
#include "discovery/candidate_check.h"

#include "base/paths.h"
#include "core/interruption.h"
#include "core/log.h"
#include "core/status_display.h"
#include "discovery/safe_path.h"
#include "discovery/verification.h"
#include "files/file_operations.h"

namespace tw {

namespace {
// Counted for a candidate that is dropped before verifyJvm is called.
constexpr int32_t kMissingExecutableSteps = 2;

// The text with CR and LF written as \r and \n, so that it stays on its
// log line.
String withVisibleLineBreaks(const String& text) {
  String shown;
  for (uint32_t i = 0; i < text.length(); ++i) {
    if (text[i] == '\r') {
      shown.append("\\r");
    } else if (text[i] == '\n') {
      shown.append("\\n");
    } else {
      shown.append(text[i]);
    }
  }
  return shown;
}
}  // namespace

std::unique_ptr<MatchedJvm> checkCandidate(RunContext& context, JvmFile& jvm, const String& home,
                                           const VerifierSettings& verifier,
                                           CandidateOrigin origin) {
  TagFile& descriptor = jvm.descriptor();
  const String exe = descriptor.value("JVM_EXE", 0);
  // Returning ahead of the interruption point, the status and the log is what keeps this rejection
  // silent.
  if (exe.empty() || home.empty()) return nullptr;
  throwIfInterrupted();
  if (home.findFirstOf("\r\n") != String::npos) {
    // The matched-JVM file holds one tag a line: a home with a line break
    // would read back as another home and more tags.
    logMessage(
        context,
        "The JVM home " + withVisibleLineBreaks(home) + " is not tried: it holds a line break.",
        kLogWarning);
    return nullptr;
  }

  // Must exist before uiSetDetail changes the line, so that the earlier detail comes back on
  // whichever return is taken.
  StatusSaver status(context);
  const String description = descriptor.value("DESC", 0);
  uiSetDetail(context, kDetailVerifying, description);
  const String executable = withTrailingSeparator(home) + exe;
  logMessage(context, "Verifying JVM at " + executable + "\n   for JVM: " + description, kLogPlain);
  if (!fileExists(context, executable)) {
    logMessage(context, executable + " does not exist", kLogPlain);
    uiStep(context, kMissingExecutableSteps);
    return nullptr;
  }
  // A named home skips this test. It has to come before verifyJvm, which starts the executable.
  if (origin == CandidateOrigin::kFoundOnDisk && !isSafeToRun(context, executable)) {
    uiStep(context, kMissingExecutableSteps);
    return nullptr;
  }
  if (!verifyJvm(context, jvm, home, verifier)) {
    return nullptr;
  }
  logMessage(context, "Found matching JVM at " + home, kLogPlain);
  return std::make_unique<MatchedJvm>(home, descriptor);
}

bool hasVerifiableProperties(RunContext& context, const JvmFile& jvm) {
  if (!jvm.descriptor().value("JVM_PROPERTIES", 0).empty()) return true;
  logMessage(context,
             "Unable to verify " + jvm.descriptor().sourceName() +
                 " because the JVM_PROPERTIES tag was not specified.",
             kLogWarning);
  return false;
}

std::unique_ptr<MatchedJvm> checkOwnHome(RunContext& context, JvmFile& jvm,
                                         const VerifierSettings& verifier) {
  // Tested first, so a descriptor without properties gets its warning and its JVM_HOME is not
  // looked at.
  if (!hasVerifiableProperties(context, jvm)) return nullptr;
  return checkCandidate(context, jvm, jvm.descriptor().value(kJvmHomeTag, 0), verifier);
}

}  // namespace tw
