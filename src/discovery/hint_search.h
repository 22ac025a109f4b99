// The places a descriptor names for its JVM: registry locations
// (PLATFORM_HINT), directory paths (PATH_HINT), both with patterns, and
// the Java installations the environment points to (JAVA_HOME, PATH).
// Each strategy needs the descriptor's JVM_PROPERTIES, checks a home that
// it reaches twice only once, and returns the first JVM that passes the
// check, or null.
#ifndef TW_DISCOVERY_HINT_SEARCH_H_
#define TW_DISCOVERY_HINT_SEARCH_H_

#include <memory>

#include "core/run_context.h"
#include "discovery/candidate_check.h"
#include "jvm/jvm_file.h"
#include "jvm/matched_jvm.h"
#include "platform/machine.h"

namespace tw {

// What every strategy works with: the run it logs to and whose settings
// it reads, the machine it asks about drives, registry, environment and
// files, and the check of each candidate.
struct SearchTools {
  RunContext& context;
  Machine& machine;
  CandidateCheck& check;
};

// Every home that a PLATFORM_HINT resolves to, in each registry view (see
// platform_hint.h). An unknown hive throws LauncherException and ends the
// search.
std::unique_ptr<MatchedJvm> searchPlatformHints(JvmFile& jvm, const SearchTools& tools);

// Every PATH_HINT: one that begins with a separator below the root of each
// fixed drive in turn, any other beside the original launcher; folder name
// patterns are tried newest first (see path_hint.h). A JVM found
// beside the launcher is temporary; when the launcher runs as a copy
// ("-tw:orig") its tree is first copied to "jvm" beside the running
// launcher. Throws LauncherException when there are no drives or the copy
// fails.
std::unique_ptr<MatchedJvm> searchPathHints(JvmFile& jvm, const SearchTools& tools);

// The JVM that JAVA_HOME names, then each java along PATH, taken to its
// home (see platform_paths.h). A descriptor with SEARCH_PLATFORM_PATHS 0
// opts out.
std::unique_ptr<MatchedJvm> searchPlatformPaths(JvmFile& jvm, const SearchTools& tools);

}  // namespace tw

#endif  // TW_DISCOVERY_HINT_SEARCH_H_
