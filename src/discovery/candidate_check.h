// The one test of a candidate JVM home against one descriptor, which every
// way of finding a JVM ends in.
#ifndef TW_DISCOVERY_CANDIDATE_CHECK_H_
#define TW_DISCOVERY_CANDIDATE_CHECK_H_

#include <memory>

#include "base/string.h"
#include "cache/remembered_verifications.h"
#include "core/run_context.h"
#include "discovery/verification.h"
#include "jvm/jvm_file.h"
#include "jvm/matched_jvm.h"

namespace tw {

// Where a candidate home comes from. A home that the search found on the
// disk (a path hint or the disk scan) is run only when no other user could
// change its executable (safe_path.h); one that the user or the
// administrator named (-tw:javahome, JAVA_HOME, PATH, the registry, a
// descriptor's JVM_HOME) is their choice.
enum class CandidateOrigin { kNamed, kFoundOnDisk };

// Whether the descriptor's JVM_EXE exists below home and the JVM there
// passes the verifier. Returns the matched JVM (home as given, not
// temporary) or null. An empty home or JVM_EXE is rejected at once and
// silently, a home holding a CR or LF with a warning in the log; otherwise
// the step is logged and the detail status line shows the descriptor while
// it runs.
std::unique_ptr<MatchedJvm> checkCandidate(RunContext& context, JvmFile& jvm, const String& home,
                                           const VerifierSettings& verifier,
                                           CandidateOrigin origin = CandidateOrigin::kNamed);

// The check a search puts each candidate home through. The search holds
// one that verifies (below); its unit tests put one in its place that
// records the candidates and accepts the homes it is told to.
class CandidateCheck {
 public:
  virtual ~CandidateCheck() = default;
  virtual std::unique_ptr<MatchedJvm> check(JvmFile& jvm, const String& home,
                                            CandidateOrigin origin = CandidateOrigin::kNamed) = 0;
};

// checkCandidate in the run and with the verifier a search holds (both
// must outlive it).
class VerifyingCheck : public CandidateCheck {
 public:
  VerifyingCheck(RunContext& context, const VerifierSettings& verifier)
      : context_(context), verifier_(verifier) {}
  std::unique_ptr<MatchedJvm> check(JvmFile& jvm, const String& home,
                                    CandidateOrigin origin = CandidateOrigin::kNamed) override {
    return checkCandidate(context_, jvm, home, verifier_, origin);
  }

 private:
  RunContext& context_;
  const VerifierSettings& verifier_;
};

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
