#include "discovery/verification.h"

#include "base/exceptions.h"
#include "core/log.h"
#include "core/status_display.h"
#include "discovery/verifier_protocol.h"
#include "launch/launch_run.h"
#include "launch/launch_script.h"

namespace tw {

namespace {
constexpr int32_t kVerificationSteps = 6;
}  // namespace

bool verifyJvm(RunContext& context, JvmFile& jvm, const String& home, const String& classPath,
               const String& className) {
  TagFile& descriptor = jvm.descriptor();
  descriptor.setValue(kJvmHomeTag, home);
  const ExpectedProperties expected = expectedProperties(context, descriptor);
  bool matches = false;
  try {
    LaunchScript script(context, verifierCommand(home, classPath, className, expected), true,
                        false);
    executeLaunchScript(script, jvm, nullptr, false);
    String lastLine;
    const VerifierAnswer answer =
        compareVerifierOutput(script.standardOutput(), expected, lastLine);
    if (answer == VerifierAnswer::kNoMarker) {
      logMessage(context, "Invalid magic value: " + lastLine + "\n", kLogError);
    }
    matches = answer == VerifierAnswer::kMatches;
  } catch (const TempAreaException&) {
    throw;  // not the candidate's fault: no other could be verified either
  } catch (const LauncherException& failure) {
    // One candidate that cannot be run (not a program, the wrong
    // architecture, ...) must not end the search for the others.
    logMessage(context, "Unable to verify the JVM at " + home + ": " + failure.message(),
               kLogError);
  }
  uiStep(context, kVerificationSteps);
  return matches;
}

}  // namespace tw
