#include "discovery/verification.h"

#include "base/exceptions.h"
#include "core/log.h"
#include "core/status_display.h"
#include "core/token_expander.h"
#include "discovery/verification_question.h"
#include "discovery/verifier_protocol.h"
#include "launch/launch_run.h"
#include "launch/launch_script.h"

namespace tw {

namespace {
constexpr int32_t kVerificationSteps = 6;
}  // namespace

namespace {

// The property whose value says which Java release a JVM is.
const char kJavaVersionProperty[] = "java.version";

// Keeps the java.version of an accepted JVM's answer, when the descriptor
// asked for it, for the launch of that home.
void recordJavaVersion(RunContext& context, const String& home, const ExpectedProperties& expected,
                       const std::vector<String>& values) {
  for (size_t i = 0; i < expected.size() && i < values.size(); ++i) {
    if (expected[i].name == kJavaVersionProperty) {
      context.javaVersions.record(revealPaths(home), values[i]);
      return;
    }
  }
}

// The answer remembered for the question, compared as the verifier's own
// output would be. False when there is none.
bool recallAnswer(RunContext& context, RememberedVerifications& remembered,
                  const RememberedVerification& question, const ExpectedProperties& expected,
                  std::vector<String>& values, bool& matches) {
  if (!remembered.recall(question, values)) return false;
  logMessage(context, "Using the remembered verification of " + question.executable, kLogPlain);
  String output = kVerifierMarker;
  for (const String& value : values) output.append('\n').append(value);
  String lastLine;
  matches = compareVerifierOutput(output, expected, lastLine) == VerifierAnswer::kMatches;
  return true;
}

// The question for the verifier's run; an archive not written out yet is
// known by the hash of its bytes.
bool questionFor(Machine& machine, const TagFile& descriptor, const String& home,
                 const VerifierSettings& verifier, VerifierArchive* pending,
                 const ExpectedProperties& expected, RememberedVerification& question) {
  if (!pending) {
    return verificationQuestion(machine, descriptor, home, verifier.classPath, verifier.className,
                                expected, question);
  }
  String archiveHash;
  return pending->contentHash(archiveHash) &&
         verificationQuestionForHash(machine, descriptor, home, archiveHash, verifier.className,
                                     expected, question);
}

}  // namespace

bool verifyJvm(RunContext& context, JvmFile& jvm, const String& home, const String& classPath,
               const String& className, RememberedVerifications* remembered) {
  VerifierSettings verifier;
  verifier.classPath = classPath;
  verifier.className = className;
  verifier.remembered = remembered;
  return verifyJvm(context, jvm, home, verifier);
}

bool verifyJvm(RunContext& context, JvmFile& jvm, const String& home,
               const VerifierSettings& verifier) {
  TagFile& descriptor = jvm.descriptor();
  descriptor.setValue(kJvmHomeTag, home);
  const ExpectedProperties expected = expectedProperties(context, descriptor);
  VerifierArchive* pending = verifier.classPath.empty() ? verifier.archive : nullptr;
  RememberedVerifications* remembered = verifier.remembered;
  RememberedVerification question;
  if (remembered &&
      !(remembered->available() && questionFor(remembered->machine(), descriptor, home, verifier,
                                               pending, expected, question))) {
    remembered = nullptr;
  }
  const String& className = verifier.className;
  bool matches = false;
  try {
    // Built first also for a remembered answer: it refuses a home that
    // cannot be passed on a command line, which the launch would fail on.
    // The class path plays no part in that.
    String command = verifierCommand(home, verifier.classPath, className, expected);
    std::vector<String> values;
    if (!remembered || !recallAnswer(context, *remembered, question, expected, values, matches)) {
      // Only a verifier that really runs needs its archive on the disk.
      if (pending) command = verifierCommand(home, pending->classPath(), className, expected);
      LaunchScript script(context, command, true, false);
      const int32_t exitCode = executeLaunchScript(script, jvm, nullptr, false);
      String lastLine;
      const VerifierAnswer answer =
          compareVerifierOutput(script.standardOutput(), expected, lastLine);
      if (answer == VerifierAnswer::kNoMarker) {
        logMessage(context, "Invalid magic value: " + lastLine + "\n", kLogError);
      }
      matches = answer == VerifierAnswer::kMatches;
      verifierAnswerValues(script.standardOutput(), expected.size(), values);
      // Only a verifier that ended normally with a whole answer is trusted
      // again later.
      if (remembered && exitCode == 0 &&
          verifierAnswerValues(script.standardOutput(), question.names.size(), question.values)) {
        remembered->remember(question);
      }
    }
    if (matches) recordJavaVersion(context, home, expected, values);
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
