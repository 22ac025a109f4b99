#include "discovery/payload_verifier.h"

#include "base/exceptions.h"
#include "core/token_expander.h"
#include "discovery/verification_question.h"
#include "files/temp_area.h"
#include "payload/extraction.h"
#include "payload/file_layout.h"

namespace tw {

const FileIndexEntry* lastVerifierArchive(const FileIndex& payload) {
  const FileIndexEntry* last = nullptr;
  for (int32_t i = 0; i < payload.entryCount(); ++i) {
    const FileIndexEntry* entry = payload.entryAt(i);
    if (entry->type() == kVerifierArchive) last = entry;
  }
  return last;
}

bool PayloadVerifier::contentHash(String& hash) {
  if (!hashRead_) {
    hashRead_ = true;
    // The stored bytes are what extraction writes: the hash is that of the
    // file a verifier would run.
    hashKnown_ =
        fileRangeHash(context_.settings.launcherFile(), last_.offset(), last_.length(), hash_);
  }
  hash = hash_;
  return hashKnown_;
}

const String& PayloadVerifier::classPath() {
  if (!classPath_.empty()) return classPath_;
  try {
    String archive;
    for (int32_t i = 0; i < payload_.entryCount(); ++i) {
      const FileIndexEntry& entry = *payload_.entryAt(i);
      if (entry.type() != kVerifierArchive) continue;
      archive = extractEntry(context_, entry, newTempDir(context_), TargetDirectory::kRunOwn);
    }
    // The extracted archive's path is data, not launch-script text.
    classPath_ = "\"" + literalPath(archive) + "\"";
  } catch (const TempAreaException&) {
    throw;
  } catch (const LauncherException& failure) {
    // The verifier cannot be written into the temporary area: no candidate
    // could be verified, so this is the failure to report.
    throw TempAreaException(failure.message());
  }
  return classPath_;
}

}  // namespace tw
