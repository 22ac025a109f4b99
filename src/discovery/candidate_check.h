// The one test of a candidate JVM home against one descriptor, which every
// way of finding a JVM ends in.
#ifndef TW_DISCOVERY_CANDIDATE_CHECK_H_
#define TW_DISCOVERY_CANDIDATE_CHECK_H_

#include <memory>

#include "base/string.h"
#include "core/run_context.h"
#include "jvm/jvm_file.h"
#include "jvm/matched_jvm.h"

namespace tw {

// The verifier as the search holds it: class path and class name.
struct VerifierSettings {
  String classPath;
  String className;
};

// Whether the descriptor's JVM_EXE exists below home and the JVM there
// passes the verifier. Returns the matched JVM (home as given, not
// temporary) or null. An empty home or JVM_EXE is rejected at once and
// silently; otherwise the step is logged and the detail status line shows
// the descriptor while it runs.
std::unique_ptr<MatchedJvm> checkCandidate(RunContext& context, JvmFile& jvm, const String& home,
                                           const VerifierSettings& verifier);

// Whether the descriptor says what a JVM must report: a descriptor without
// JVM_PROPERTIES is logged as a warning and cannot be matched by a search
// of its own places.
bool hasVerifiableProperties(RunContext& context, const JvmFile& jvm);

// The check of the home the descriptor's own JVM_HOME names, for a
// descriptor that has JVM_PROPERTIES.
std::unique_ptr<MatchedJvm> checkOwnHome(RunContext& context, JvmFile& jvm,
                                         const VerifierSettings& verifier);

}  // namespace tw

#endif  // TW_DISCOVERY_CANDIDATE_CHECK_H_
