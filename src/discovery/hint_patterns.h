// Patterns in hints: a registry key segment that is exactly "*" stands for
// every subkey at that place, a folder name holding "*" for every folder
// whose name matches. Matches are tried newest first (version_order.h).
// A pattern that matches thousands of keys or folders must not stall the
// search, so each hint's expansion has limits.
#ifndef TW_DISCOVERY_HINT_PATTERNS_H_
#define TW_DISCOVERY_HINT_PATTERNS_H_

#include <cstdint>

#include "base/string.h"
#include "core/run_context.h"

namespace tw {

inline constexpr char kPatternMark = '*';

// Whether name matches pattern, in which every "*" stands for any run of
// characters (none included); letter case is ignored when ignoreCase.
bool matchesNamePattern(const String& name, const String& pattern, bool ignoreCase);

// Whether a folder name of a path hint is a pattern.
inline bool isNamePattern(const String& segment) {
  return segment.find(kPatternMark) != String::npos;
}

// How far one hint's patterns go: the matches tried, the names listed.
struct PatternBounds {
  uint32_t maxMatches = 100;
  uint32_t maxListed = 10000;
};

// Counts what one hint's patterns list and match, and logs a warning the
// first time either bound is reached; what lies beyond it is not tried.
class PatternLimits {
 public:
  using Bounds = PatternBounds;
  static constexpr uint32_t kMaxMatches = PatternBounds().maxMatches;
  static constexpr uint32_t kMaxListed = PatternBounds().maxListed;

  // hint: as the descriptor writes it; things: what is listed ("keys",
  // "folders"), for the warnings.
  PatternLimits(RunContext& context, const String& hint, const char* things,
                PatternBounds bounds = PatternBounds())
      : context_(context), hint_(hint), things_(things), bounds_(bounds) {}

  // Counts one listed name. False once more than kMaxListed were listed:
  // nothing more is listed, what was listed is still tried.
  bool countListed();
  bool listingStopped() const { return listedLimitReached_; }
  // Whether one more match may be taken, matches having been taken.
  bool roomForMatch(uint32_t matches);
  bool matchesFull() const { return matchLimitReached_; }

 private:
  RunContext& context_;
  String hint_;
  const char* things_;
  Bounds bounds_;
  uint32_t listed_ = 0;
  bool listedLimitReached_ = false;
  bool matchLimitReached_ = false;
};

}  // namespace tw

#endif  // TW_DISCOVERY_HINT_PATTERNS_H_
