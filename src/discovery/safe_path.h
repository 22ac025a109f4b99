// Whether an executable that the search found (by a path hint or the disk
// scan) is safe to run: neither the file nor any folder on its path may be
// changed by someone other than the launching user and the administrator.
// A folder that others may write passes only when it keeps each entry to
// its owner (the sticky bit, as on /tmp). Homes that the user or the
// administrator names are not judged here.
#ifndef TW_DISCOVERY_SAFE_PATH_H_
#define TW_DISCOVERY_SAFE_PATH_H_

#include <functional>

#include "base/string.h"
#include "core/run_context.h"
#include "platform/path_access.h"

namespace tw {

// Where the judgement gets its facts: the system, or a test's table.
struct PathFacts {
  // sys::pathAccess: 0 or the error code.
  std::function<uint32_t(const String& path, sys::PathAccess& access)> access;
  // sys::resolveLinks: the path with every link resolved.
  std::function<sys::Result(const String& path, String& resolved)> resolveLinks;
};
PathFacts systemPathFacts();

// The first place that fails and why ("belongs to uid 54321").
struct UnsafePlace {
  String path;
  String reason;
};

// Judges the executable, then each folder above it up to the root; where
// a link is on the way, the place it leads to is judged as well. A path
// that is not absolute is judged in its resolved form. True, with the
// place filled in, when some place fails.
bool findUnsafePlace(const String& executable, const PathFacts& facts, UnsafePlace& unsafe);

// The check as the search makes it: false, with a log line naming the
// executable and the place that fails to the run's log, when another user
// could change it.
bool isSafeToRun(RunContext& context, const String& executable);

}  // namespace tw

#endif  // TW_DISCOVERY_SAFE_PATH_H_
