/*
 * Matches names against star patterns without recursion, and keeps the counts that stop a hint
 * whose patterns list or match too much. Each limit warns at most once.
 */
#include "discovery/hint_patterns.h"

#include "base/numbers.h"
#include "core/log.h"

namespace tw {

namespace {

// Folds ASCII letters only; other bytes must be equal.
bool sameCharacter(char a, char b, bool ignoreCase) {
  if (!ignoreCase) return a == b;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(a) == lower(b);
}

}  // namespace

// The usual backtracking to the last "*": at most length(name) times
// length(pattern) steps, however the stars are placed.
bool matchesNamePattern(const String& name, const String& pattern, bool ignoreCase) {
  uint32_t n = 0;
  uint32_t p = 0;
  uint32_t star = String::npos;
  uint32_t resume = 0;
  while (n < name.length()) {
    if (p < pattern.length() && pattern[p] == kPatternMark) {
      star = p++;
      resume = n;
    } else if (p < pattern.length() && sameCharacter(pattern[p], name[n], ignoreCase)) {
      ++p;
      ++n;
    } else if (star != String::npos) {
      // Let the last star take one more character and retry what follows it. For "a-1-17" and
      // "*-17" the try at the first "-" fails on "7", resume moves on, and the second "-" matches
      // to the end.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.length() && pattern[p] == kPatternMark) ++p;
  return p == pattern.length();
}

bool PatternLimits::countListed() {
  if (listedLimitReached_) return false;
  // With maxListed 10000 the 10000th name passes and the 10001st warns; the flag then stops the
  // count, so it stays at 10001.
  if (++listed_ <= bounds_.maxListed) return true;
  listedLimitReached_ = true;
  logMessage(context_,
             "The patterns of hint " + hint_ + " list more than " + decimal(bounds_.maxListed) +
                 " " + things_ + "; the rest are not looked at. Write the hint more narrowly.",
             kLogWarning);
  return false;
}

bool PatternLimits::roomForMatch(uint32_t matches) {
  if (matches < bounds_.maxMatches) return true;
  if (!matchLimitReached_) {
    matchLimitReached_ = true;
    logMessage(context_,
               "Hint " + hint_ + " matches more than " + decimal(bounds_.maxMatches) + " " +
                   things_ + "; only the first " + decimal(bounds_.maxMatches) +
                   ", newest first, are tried. Write the hint more narrowly.",
               kLogWarning);
  }
  return false;
}

}  // namespace tw
