// The homes one search strategy has already checked, so that a home that
// several hints (or registry views, or JAVA_HOME and PATH) lead to is
// verified once.
#ifndef TW_DISCOVERY_TRIED_HOMES_H_
#define TW_DISCOVERY_TRIED_HOMES_H_

#include "base/string.h"
#include "base/string_list.h"

namespace tw {

// Whether two paths name the same directory as written: trailing
// separators do not count, and under the Windows rule (ignoreCase) neither
// does letter case.
bool sameDirectory(const String& left, const String& right, bool ignoreCase);

class TriedHomes {
 public:
  // ignoreCase: the machine's letter-case rule for file names.
  explicit TriedHomes(bool ignoreCase) : ignoreCase_(ignoreCase) {}

  // True the first time a home is seen, false for one seen before.
  bool firstTime(const String& home);

 private:
  bool ignoreCase_;
  StringList seen_;
};

}  // namespace tw

#endif  // TW_DISCOVERY_TRIED_HOMES_H_
