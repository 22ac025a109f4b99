// The folders that a PATH_HINT with patterns names: a folder name that
// holds "*" stands for every folder in that place whose name matches
// (letter case ignored on Windows), newest first, for example
//   \Program Files\Eclipse Adoptium\jdk-*
// A hint without "*" names its one folder, as it always has.
#ifndef TW_DISCOVERY_PATH_HINT_H_
#define TW_DISCOVERY_PATH_HINT_H_

#include <vector>

#include "base/string.h"
#include "core/run_context.h"
#include "discovery/hint_patterns.h"
#include "platform/machine.h"

namespace tw {

// Whether one of the hint's folder names is a pattern.
bool hasPathPattern(const String& hint);

// The folders that relative (a path hint, or its part after the leading
// separator) names below prefix on the machine, whose rule for letter case
// the patterns follow: a directory that ends in a separator, or
// empty for the current directory. Depth first, each pattern's matches
// newest first; only directories (and links to them) match, and below a
// match the rest of the hint must name a directory too. A folder that
// is missing or whose pattern matches nothing gives nothing; one that
// cannot be listed for another reason is logged as a warning naming
// hint. Within the bounds of PatternLimits (hint_patterns.h): at most 100
// folders, and 10,000 names listed.
std::vector<String> expandPathHint(RunContext& context, Machine& machine, const String& prefix,
                                   const String& relative, const String& hint,
                                   PatternLimits::Bounds bounds = PatternLimits::Bounds());

}  // namespace tw

#endif  // TW_DISCOVERY_PATH_HINT_H_
