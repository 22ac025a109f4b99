// The search's default verifier: the verifier archives of the payload. The
// last one's hash is read where it lies in the launcher file, and the
// archives are written into the temporary area only when a verifier really
// runs, so that a run whose answers are all remembered writes none.
#ifndef TW_DISCOVERY_PAYLOAD_VERIFIER_H_
#define TW_DISCOVERY_PAYLOAD_VERIFIER_H_

#include "base/string.h"
#include "core/run_context.h"
#include "discovery/verification.h"
#include "payload/file_index.h"
#include "payload/file_index_entry.h"

namespace tw {

class PayloadVerifier : public VerifierArchive {
 public:
  // The last verifier archive of payload; payload and context must outlive
  // this object.
  PayloadVerifier(RunContext& context, const FileIndex& payload, const FileIndexEntry& last)
      : context_(context), payload_(payload), last_(last) {}

  // The last archive's hash, read once.
  bool contentHash(String& hash) override;
  // Writes every verifier archive of the payload into a new temporary
  // directory of its own, once, and returns the last one's path. Throws
  // TempAreaException when one cannot be written.
  const String& classPath() override;

 private:
  RunContext& context_;
  const FileIndex& payload_;
  const FileIndexEntry& last_;
  bool hashRead_ = false;
  bool hashKnown_ = false;
  String hash_;
  String classPath_;
};

// The payload's last verifier archive, or null when it has none.
const FileIndexEntry* lastVerifierArchive(const FileIndex& payload);

}  // namespace tw

#endif  // TW_DISCOVERY_PAYLOAD_VERIFIER_H_
