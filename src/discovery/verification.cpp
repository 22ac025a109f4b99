#include "discovery/verification.h"

#include "base/exceptions.h"
#include "core/log.h"
#include "core/status_display.h"
#include "discovery/verification_question.h"
#include "discovery/verifier_protocol.h"
#include "launch/launch_run.h"
#include "launch/launch_script.h"

namespace tw {

namespace {
constexpr int32_t kVerificationSteps = 6;
}  // namespace

namespace {

// The answer remembered for the question, compared as the verifier's own
// output would be. False when there is none.
bool recallAnswer(RunContext& context, RememberedVerifications& remembered,
                  const RememberedVerification& question, const ExpectedProperties& expected,
                  bool& matches) {
  std::vector<String> values;
  if (!remembered.recall(question, values)) return false;
  logMessage(context, "Using the remembered verification of " + question.executable, kLogPlain);
  String output = kVerifierMarker;
  for (const String& value : values) output.append('\n').append(value);
  String lastLine;
  matches = compareVerifierOutput(output, expected, lastLine) == VerifierAnswer::kMatches;
  return true;
}

}  // namespace

bool verifyJvm(RunContext& context, JvmFile& jvm, const String& home, const String& classPath,
               const String& className, RememberedVerifications* remembered) {
  TagFile& descriptor = jvm.descriptor();
  descriptor.setValue(kJvmHomeTag, home);
  const ExpectedProperties expected = expectedProperties(context, descriptor);
  RememberedVerification question;
  if (remembered && !(remembered->available() &&
                      verificationQuestion(remembered->machine(), descriptor, home, classPath,
                                           className, expected, question))) {
    remembered = nullptr;
  }
  bool matches = false;
  try {
    // Built first also for a remembered answer: it refuses a home that
    // cannot be passed on a command line, which the launch would fail on.
    const String command = verifierCommand(home, classPath, className, expected);
    if (!remembered || !recallAnswer(context, *remembered, question, expected, matches)) {
      LaunchScript script(context, command, true, false);
      const int32_t exitCode = executeLaunchScript(script, jvm, nullptr, false);
      String lastLine;
      const VerifierAnswer answer =
          compareVerifierOutput(script.standardOutput(), expected, lastLine);
      if (answer == VerifierAnswer::kNoMarker) {
        logMessage(context, "Invalid magic value: " + lastLine + "\n", kLogError);
      }
      matches = answer == VerifierAnswer::kMatches;
      // Only a verifier that ended normally with a whole answer is trusted
      // again later.
      if (remembered && exitCode == 0 &&
          verifierAnswerValues(script.standardOutput(), question.names.size(), question.values)) {
        remembered->remember(question);
      }
    }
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
