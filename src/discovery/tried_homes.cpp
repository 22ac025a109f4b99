#include "discovery/tried_homes.h"

#include "base/paths.h"
#include "files/temp_area.h"

namespace tw {

namespace {

String withoutTrailingSeparators(const String& path) {
  uint32_t end = path.length();
  while (end > 1 && path[end - 1] == kPathSeparator) --end;
  return path.substr(0, end);
}

}  // namespace

bool sameDirectory(const String& left, const String& right) {
  const String a = withoutTrailingSeparators(left);
  const String b = withoutTrailingSeparators(right);
  return kPathSeparator == '\\' ? equalsIgnoringCase(a, b) : a == b;
}

bool TriedHomes::firstTime(const String& home) {
  for (int32_t i = 0; i < seen_.count(); ++i) {
    if (sameDirectory(seen_.at(i), home)) return false;
  }
  seen_.append(home);
  return true;
}

}  // namespace tw
