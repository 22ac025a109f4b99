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

}  // namespace tw

#endif  // TW_DISCOVERY_VERIFICATION_H_
