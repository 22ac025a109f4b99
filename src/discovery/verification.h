// Proving a candidate JVM: the verifier class is run with it and must
// report the system properties that the descriptor's JVM_PROPERTIES ask
// for (see verifier_protocol.h).
#ifndef TW_DISCOVERY_VERIFICATION_H_
#define TW_DISCOVERY_VERIFICATION_H_

#include "base/string.h"
#include "cache/remembered_verifications.h"
#include "core/run_context.h"
#include "jvm/jvm_file.h"
#include "payload/file_index.h"

namespace tw {

// A verifier archive that is written out only when a verifier must really
// run: an answer remembered for it needs no more than its content's hash.
class VerifierArchive {
 public:
  virtual ~VerifierArchive() = default;
  // The hash of the archive's bytes, in the form of fileContentHash
  // (verification_question.h); false when they cannot be read.
  virtual bool contentHash(String& hash) = 0;
  // The archive's class path (a quoted literal path), written out on the
  // first call. Throws TempAreaException when it cannot be written.
  virtual const String& classPath() = 0;
};

// The verifier as the search holds it: class path and class name, and the
// remembered verifications that may stand for a run of it (none when null).
// While the class path is empty, archive (when not null) gives it on
// demand.
struct VerifierSettings {
  String classPath;
  String className;
  RememberedVerifications* remembered = nullptr;
  VerifierArchive* archive = nullptr;
};

// Runs the verifier (class path and class name as the search holds them)
// with the JVM at home, through a launch script made from the verifier
// command, and compares its answer with the descriptor's properties.
// Sets the descriptor's JVM_HOME to home, whatever the result. A verifier
// run that cannot start or be built is logged and rejects this candidate
// only. Output without the marker line logs "Invalid magic value: " and
// the last line read.
//
// With remembered verifications, a complete answer is remembered, and an
// answer remembered for the same question (verification_question.h) is
// used instead of starting the JVM; it is compared with the descriptor's
// properties all the same.
bool verifyJvm(RunContext& context, JvmFile& jvm, const String& home, const String& classPath,
               const String& className, RememberedVerifications* remembered = nullptr);

// verifyJvm with the verifier settings: an archive not written out yet is
// written only when no remembered answer stands for the run.
bool verifyJvm(RunContext& context, JvmFile& jvm, const String& home,
               const VerifierSettings& verifier);

}  // namespace tw

#endif  // TW_DISCOVERY_VERIFICATION_H_
