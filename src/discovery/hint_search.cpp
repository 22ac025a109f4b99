/*
 * Walks the places a descriptor and the environment name for a JVM and hands each candidate home
 * to tools.check, whose first non-null answer ends the walk. The three public searches share one
 * shape: give up when the descriptor has no verifiable properties, log what is searched, then try
 * candidates in order. Path hints split by their first character into a search below each drive
 * and one beside the original launcher. Both of these pass kFoundOnDisk as the origin, while the
 * other searches leave it to the check's default.
 */
#include "discovery/hint_search.h"

#include "base/paths.h"
#include "core/log.h"
#include "core/run_settings.h"
#include "discovery/drive_roots.h"
#include "discovery/path_hint.h"
#include "discovery/platform_hint.h"
#include "discovery/platform_paths.h"
#include "discovery/tried_homes.h"

namespace tw {

namespace {

constexpr char kRelocatedJvmFolder[] = "jvm";

constexpr char kSearchPlatformPathsTag[] = "SEARCH_PLATFORM_PATHS";

String descriptionOf(const JvmFile& jvm) { return jvm.descriptor().value("DESC", 0); }

// The JVM found beside the launcher travels with it: it is temporary, and
// a launcher that runs as a copy takes it along off the media.
void takeAlong(RunContext& context, MatchedJvm& found) {
  found.setTemporary(true);
  // Without an original launcher the JVM stays where it was found; it is already marked temporary
  // by then.
  if (!context.settings.originalLauncherGiven) return;
  const String newHome =
      withTrailingSeparator(context.settings.launcherDirectory()) + kRelocatedJvmFolder;
  logMessage(context, newHome, kLogPlain);
  // The tree goes beside the running copy, not the original: a launcher directory "/tmp/x" gives
  // "/tmp/x/jvm". A failed copy throws, so the line logged after it means that the JVM is in its
  // new place.
  found.relocate(newHome);
  logMessage(context, "MEDIA SPANNED : JVM Using :" + newHome, kLogPlain);
}

std::unique_ptr<MatchedJvm> searchBesideLauncher(JvmFile& jvm, const String& hint,
                                                 const SearchTools& tools) {
  RunContext& context = tools.context;
  // The hint is relative to the original launcher, even when a copy of it is running.
  const String directory = withTrailingSeparator(context.settings.originalLauncherDirectory());
  if (!hasPathPattern(hint)) {
    const String candidate = directory + hint;
    logMessage(context, "Check path hint Relative " + candidate, kLogPlain);
    std::unique_ptr<MatchedJvm> found =
        tools.check.check(jvm, candidate, CandidateOrigin::kFoundOnDisk);
    if (found) takeAlong(context, *found);
    return found;
  }
  const std::vector<String> candidates =
      expandPathHint(context, tools.machine, directory, hint, hint);
  if (candidates.empty())
    logMessage(context, "No folder matches path hint Relative " + directory + hint, kLogPlain);
  for (const String& candidate : candidates) {
    logMessage(context, "Check path hint Relative " + candidate, kLogPlain);
    std::unique_ptr<MatchedJvm> found =
        tools.check.check(jvm, candidate, CandidateOrigin::kFoundOnDisk);
    if (found) {
      takeAlong(context, *found);
      return found;
    }
  }
  return nullptr;
}

// Finishes one drive before it turns to the next, so an older match on the first drive wins over a
// newer one on the second.
std::unique_ptr<MatchedJvm> searchOnEveryDrive(JvmFile& jvm, const String& hint,
                                               const StringList& roots, const SearchTools& tools) {
  RunContext& context = tools.context;
  std::unique_ptr<MatchedJvm> found;
  // The root brings its own separator, so the hint's is dropped: "C:" and "\Java\jdk" give
  // "C:\Java\jdk". The empty Linux root becomes "/".
  const String relative = hint.substr(1);
  for (int32_t i = 0; i < roots.count() && !found; ++i) {
    const String root = String(roots.at(i)).append(kPathSeparator);
    if (!hasPathPattern(hint)) {
      logMessage(context, "Checking path hint " + root + relative, kLogPlain);
      found = tools.check.check(jvm, root + relative, CandidateOrigin::kFoundOnDisk);
      continue;
    }
    const std::vector<String> candidates =
        expandPathHint(context, tools.machine, root, relative, hint);
    if (candidates.empty())
      logMessage(context, "No folder matches path hint " + root + relative, kLogPlain);
    for (size_t c = 0; c < candidates.size() && !found; ++c) {
      logMessage(context, "Checking path hint " + candidates[c], kLogPlain);
      found = tools.check.check(jvm, candidates[c], CandidateOrigin::kFoundOnDisk);
    }
  }
  return found;
}

// Starts with a space because it is appended to the location; the default view adds nothing.
const char* viewName(sys::RegistryView view) {
  switch (view) {
    case sys::RegistryView::k64Bit:
      return " (64-bit registry view)";
    case sys::RegistryView::k32Bit:
      return " (32-bit registry view)";
    case sys::RegistryView::kDefault:
      break;
  }
  return "";
}

}  // namespace

std::unique_ptr<MatchedJvm> searchPlatformHints(JvmFile& jvm, const SearchTools& tools) {
  RunContext& context = tools.context;
  if (!hasVerifiableProperties(context, jvm)) return nullptr;
  logMessage(context, "Searching for " + descriptionOf(jvm) + " using platform hints", kLogPlain);
  const TagFile& descriptor = jvm.descriptor();
  std::unique_ptr<MatchedJvm> found;
  // One set for the whole call: a home that two hints or both registry views lead to is checked
  // once, by the name rule of the machine.
  TriedHomes tried(tools.machine.namesIgnoreCase());
  const int32_t hints = descriptor.valueCount("PLATFORM_HINT");
  for (int32_t i = 0; i < hints && !found; ++i) {
    const String hint = descriptor.value("PLATFORM_HINT", static_cast<uint32_t>(i));
    if (hint.empty()) continue;
    std::vector<ResolvedHome> homes;
    // Resolved only when its turn comes, so an unknown hive in a later hint does not throw once an
    // earlier hint has found a JVM.
    resolvePlatformHint(context, tools.machine, hint, homes);
    for (size_t h = 0; h < homes.size() && !found; ++h) {
      const ResolvedHome& resolved = homes[h];
      if (!tried.firstTime(resolved.home)) continue;
      logMessage(context,
                 "Checking JVM at " + resolved.home + " which was resolved from platform hint " +
                     resolved.location + viewName(resolved.view),
                 kLogPlain);
      found = tools.check.check(jvm, resolved.home);
    }
  }
  return found;
}

std::unique_ptr<MatchedJvm> searchPathHints(JvmFile& jvm, const SearchTools& tools) {
  RunContext& context = tools.context;
  if (!hasVerifiableProperties(context, jvm)) return nullptr;
  logMessage(context, "Searching for " + descriptionOf(jvm) + " using path hints", kLogPlain);
  StringList roots;
  // Listed before any hint is read, so a machine without drives throws even when the hints are all
  // relative.
  fixedDriveRoots(tools.machine, roots);
  const TagFile& descriptor = jvm.descriptor();
  std::unique_ptr<MatchedJvm> found;
  const int32_t hints = descriptor.valueCount("PATH_HINT");
  for (int32_t i = 0; i < hints && !found; ++i) {
    const String hint = descriptor.value("PATH_HINT", static_cast<uint32_t>(i));
    // The empty test must come first, as hint[0] needs a character. An empty hint takes the other
    // branch.
    if (!hint.empty() && hint[0] == kPathSeparator) {
      found = searchOnEveryDrive(jvm, hint, roots, tools);
    } else {
      found = searchBesideLauncher(jvm, hint, tools);
    }
  }
  return found;
}

std::unique_ptr<MatchedJvm> searchPlatformPaths(JvmFile& jvm, const SearchTools& tools) {
  RunContext& context = tools.context;
  if (!hasVerifiableProperties(context, jvm)) return nullptr;
  // A descriptor without the tag is searched.
  if (!jvm.descriptor().boolValue(kSearchPlatformPathsTag, true)) {
    logMessage(context,
               "Not searching for " + descriptionOf(jvm) + " through JAVA_HOME and PATH (" +
                   kSearchPlatformPathsTag + " is 0)",
               kLogPlain);
    return nullptr;
  }
  logMessage(context,
             "Searching for " + descriptionOf(jvm) + " using platform specific JVM Path hints",
             kLogPlain);
  std::unique_ptr<MatchedJvm> found;
  for (const KnownJava& known : knownJavaHomes(context, tools.machine)) {
    logMessage(context,
               "Checking JVM at " + known.home + " which was found through " +
                   (known.origin == "JAVA_HOME" ? known.origin : "the PATH entry " + known.origin),
               kLogPlain);
    found = tools.check.check(jvm, known.home);
    if (found) break;
  }
  return found;
}

}  // namespace tw
