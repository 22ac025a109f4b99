// Verifications remembered per user, so that a later run need not start a
// JVM again to learn what it already answered. One file in the cache
// folder (cache_folder.h) holds them, most recently used first. Whatever
// the file holds is untrusted: it is read with bounded sizes, and a file
// that is damaged, too large, of another version or not private is
// ignored with a log line, never a reason to fail a run. It is written as
// a new file beside the old one and renamed over it, so a reader sees one
// or the other whole.
#ifndef TW_CACHE_REMEMBERED_VERIFICATIONS_H_
#define TW_CACHE_REMEMBERED_VERIFICATIONS_H_

#include <cstdint>
#include <vector>

#include "base/string.h"
#include "core/run_context.h"
#include "platform/machine.h"

namespace tw {

// One verifier answer and everything it depends on.
struct RememberedVerification {
  String executable;           // the JVM's executable, its final absolute path
  String identity;             // the executable's size, times and file number, as text
  String verifier;             // the verifier archive's hash and how it was run
  std::vector<String> names;   // the properties asked, in order
  std::vector<String> values;  // the answer: one value per name

  // The same question: everything but the values equal.
  bool asks(const RememberedVerification& other) const;
};

// The file's text and its reading. Parsing fails, with the problem in
// problem, on anything but a whole file of this version.
String formatRememberedVerifications(const std::vector<RememberedVerification>& entries);
bool parseRememberedVerifications(const String& text, std::vector<RememberedVerification>& entries,
                                  String& problem);

inline constexpr char kRememberedVerificationsFile[] = "verified-jvms";
// At most this many entries are kept; the least recently used go first.
inline constexpr uint32_t kMaxRememberedVerifications = 32;
// The limits of what is read: a larger file or entry is damaged.
inline constexpr uint32_t kMaxRememberedFileBytes = 256 * 1024;
inline constexpr uint32_t kMaxRememberedNames = 64;

// The remembered verifications of one run. The cache is off for the run
// when TW_NO_CACHE is 1, when there is no usable cache folder, and from
// the first write that fails (a read-only or full disk); each of these is
// said once in the run log.
class RememberedVerifications {
 public:
  RememberedVerifications(RunContext& context, Machine& machine)
      : context_(context), machine_(machine) {}
  RememberedVerifications(const RememberedVerifications&) = delete;
  RememberedVerifications& operator=(const RememberedVerifications&) = delete;

  Machine& machine() const { return machine_; }

  // Whether the cache can be used in this run (finds the folder on the
  // first call).
  bool available();

  // The values remembered for the question asked (its values are not
  // read). False when there are none; entries of the same executable
  // whose identity differs are logged as dropped.
  bool recall(const RememberedVerification& question, std::vector<String>& values);

  // Remembers a complete answer, replacing the one to the same question
  // and those of the same executable that no longer apply.
  void remember(const RememberedVerification& answer);

 private:
  std::vector<RememberedVerification> load();
  void store(const std::vector<RememberedVerification>& entries);
  String filePath() const;

  RunContext& context_;
  Machine& machine_;
  enum class State { kUnknown, kOn, kOff } state_ = State::kUnknown;
  String folder_;
};

}  // namespace tw

#endif  // TW_CACHE_REMEMBERED_VERIFICATIONS_H_
