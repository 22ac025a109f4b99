// What a remembered verification of one JVM must match to stand for a new
// one: the executable's final path and identity, the verifier archive's
// content and the way it is run, and the properties asked. Anything that
// could change the answer is in it, so that a changed JVM or verifier is
// verified again.
#ifndef TW_DISCOVERY_VERIFICATION_QUESTION_H_
#define TW_DISCOVERY_VERIFICATION_QUESTION_H_

#include <cstdint>

#include "base/string.h"
#include "cache/remembered_verifications.h"
#include "discovery/verifier_protocol.h"
#include "platform/machine.h"
#include "tags/tag_file.h"

namespace tw {

// The question the verifier is about to answer for the JVM at home, or
// false when no remembered answer may stand for it: the descriptor says
// VERIFY_CACHE: 0, the home or the verifier's class path is not an
// absolute path, the class path is not one readable file, or the
// executable cannot be examined.
bool verificationQuestion(Machine& machine, const TagFile& descriptor, const String& home,
                          const String& classPath, const String& className,
                          const ExpectedProperties& expected, RememberedVerification& question);

// verificationQuestion for a verifier archive known by the hash of its
// bytes (fileContentHash's form) instead of by its path.
bool verificationQuestionForHash(Machine& machine, const TagFile& descriptor, const String& home,
                                 const String& archiveHash, const String& className,
                                 const ExpectedProperties& expected,
                                 RememberedVerification& question);

// The 64-bit FNV-1a hash of a file's bytes, in hexadecimal, with its size.
// False when it cannot be read whole.
bool fileContentHash(const String& path, String& hash);

// fileContentHash of the length bytes at offset in a file: the same value
// as for a file that holds just those bytes. False when they cannot all be
// read.
bool fileRangeHash(const String& path, uint64_t offset, uint64_t length, String& hash);

}  // namespace tw

#endif  // TW_DISCOVERY_VERIFICATION_QUESTION_H_
