// The JVM search itself: the run's search for a JVM that one of its
// descriptors accepts: the user's Java home, then descriptor by descriptor
// the places each names, and when a descriptor allows it a scan of every
// fixed drive. Every candidate goes through the check, which runs the
// verifier with it. The instructions run it through the search commands
// (commands/search_commands.h), input files through the search actions
// (commands/search_actions.h).
#ifndef TW_DISCOVERY_JVM_SEARCH_H_
#define TW_DISCOVERY_JVM_SEARCH_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "base/owning_list.h"
#include "base/string.h"
#include "base/string_list.h"
#include "cache/remembered_verifications.h"
#include "core/run_context.h"
#include "discovery/candidate_check.h"
#include "discovery/disk_scanner.h"
#include "discovery/hint_search.h"
#include "discovery/payload_verifier.h"
#include "jvm/jvm_file.h"
#include "jvm/matched_jvm.h"
#include "payload/file_index.h"
#include "platform/machine.h"
#include "runtime/bundled_runtime.h"
#include "tags/tag_file.h"

namespace tw {

class JvmSearch : public ExecutableListener {
 public:
  // The verifier defaults come from payload's verifier archives (none
  // when null); the search asks machine about drives, registry,
  // environment and files. They and context must outlive this object.
  explicit JvmSearch(RunContext& context, const FileIndex* payload = nullptr,
                     Machine& machine = realMachine())
      : context_(context), payload_(payload), machine_(machine) {}
  // A search whose candidates go through check instead of the verifier
  // (which must outlive this object).
  JvmSearch(RunContext& context, const FileIndex* payload, Machine& machine, CandidateCheck& check)
      : context_(context), payload_(payload), machine_(machine), check_(&check) {}
  JvmSearch(const JvmSearch&) = delete;
  JvmSearch& operator=(const JvmSearch&) = delete;

  // The run this search belongs to.
  RunContext& context() const { return context_; }

  // Appends a descriptor (not owned; it must outlive this object).
  void addDescriptor(TagFile& descriptor);
  int32_t descriptorCount() const { return descriptors_.count(); }
  // Null outside 0 ... count - 1.
  JvmFile* descriptor(int32_t index) const { return descriptors_.get(index); }

  // The verifier an input file names instead of the payload's.
  void setVerifier(const String& classPath, const String& className);
  // The verifier settings, with the defaults filled in when neither is
  // set: the last verifier archive of the payload, extracted into a new
  // temporary directory, and the class "Verify", both in double quotes.
  // Throws LauncherException when the extraction fails.
  const VerifierSettings& verifierSettings();
  // The verifier settings for the checks of candidates: the defaults as
  // verifierSettings fills them in, except that the payload's archive is
  // written out only when a verifier really runs (verification.h).
  const VerifierSettings& verifierForChecks();

  // From now on a verification that the cache folder remembers is not run
  // again (cache/remembered_verifications.h); the launcher's runs ask for
  // this, unit tests only when they test it.
  void rememberVerifications();

  // Appends the one JVM found, if any: the payload's bundled runtime
  // first (unpacked into the cache when it is not there yet), then the
  // user's Java home, the hints and the scan. Throws LauncherException for an
  // invalid registry hive, when there are no drives, and when a scan or a
  // relocation fails.
  void findJvm(OwningList<MatchedJvm>& results);

  // Appends every JVM on the fixed drives that one of the descriptors
  // accepts, grouped by descriptor in the order of their first matches.
  void findAll(OwningList<MatchedJvm>& results);

  // The scan of every fixed drive for the descriptors' executables. With
  // stopAtFirst, the first descriptor's candidates are verified as they
  // are seen and the first success ends the scan; all others wait and are
  // checked after the walk.
  void scanDisks(OwningList<MatchedJvm>& results);

  // A file the scan found: records it as a candidate home of each
  // descriptor whose JVM_EXE it ends in (letter case counting), or in
  // one-JVM mode verifies it at once for the first descriptor. True ends
  // the scan.
  bool onExecutableFound(const String& path) override;

  // The candidates of the last scan that are still to be checked, for
  // each descriptor in the order of its first match.
  struct UnverifiedMatches {
    JvmFile* jvm;
    StringList homes;
  };
  const std::vector<UnverifiedMatches>& unverifiedMatches() const { return unverified_; }

 private:
  void prepareVerifierDefaults();
  void tryBundledRuntime();
  bool searchHints();
  void recordUnverified(JvmFile& jvm, const String& home);
  StringList executableNames() const;

  SearchTools tools() { return SearchTools{context_, machine_, *check_}; }

  RunContext& context_;
  const FileIndex* payload_;
  Machine& machine_;
  OwningList<JvmFile> descriptors_;
  VerifierSettings verifier_;
  std::unique_ptr<PayloadVerifier> payloadVerifier_;
  std::unique_ptr<RememberedVerifications> remembered_;
  VerifyingCheck verifyingCheck_{context_, verifier_};
  CandidateCheck* check_ = &verifyingCheck_;
  std::unique_ptr<MatchedJvm> found_;
  std::unique_ptr<BundledRuntime> runtime_;
  bool stopAtFirst_ = false;
  std::vector<UnverifiedMatches> unverified_;
};

}  // namespace tw

#endif  // TW_DISCOVERY_JVM_SEARCH_H_
