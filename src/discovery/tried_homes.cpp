/*
 * Keeps the homes met so far in their first spelling and searches that list with sameDirectory for
 * each new one, so a repeat is not stored.
 */
#include "discovery/tried_homes.h"

#include "base/paths.h"
#include "files/temp_area.h"

namespace tw {

bool sameDirectory(const String& left, const String& right, bool ignoreCase) {
  const String a = withoutTrailingSeparators(left);
  const String b = withoutTrailingSeparators(right);
  return ignoreCase ? equalsIgnoringCase(a, b) : a == b;
}

bool TriedHomes::firstTime(const String& home) {
  for (int32_t i = 0; i < seen_.count(); ++i) {
    if (sameDirectory(seen_.at(i), home, ignoreCase_)) return false;
  }
  seen_.append(home);
  return true;
}

}  // namespace tw
