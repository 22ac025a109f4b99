/*
 * Turns a path hint into folder paths by walking its segments from left to right. expandPathHint
 * runs one PathPatternExpansion, whose recursion joins plain segments unchecked, lists a directory
 * where a segment holds a pattern, and descends into the sorted matches in turn. One PatternLimits
 * serves the whole recursion, so its bounds hold for the hint altogether and not for a single
 * directory.
 */
#include "discovery/path_hint.h"

#include "base/paths.h"
#include "base/string_list.h"
#include "core/directory_walker.h"
#include "core/log.h"
#include "core/message_text.h"
#include "discovery/hint_patterns.h"
#include "discovery/version_order.h"

namespace tw {

namespace {

bool isMissing(uint32_t error) {
  return error == sys::kErrorPathNotFound || error == sys::kErrorFileNotFound ||
         error == sys::kErrorDirectory;
}

class PathPatternExpansion {
 public:
  PathPatternExpansion(RunContext& context, Machine& machine, const String& relative,
                       const String& hint, PatternLimits::Bounds bounds)
      : context_(context),
        machine_(machine),
        hint_(hint),
        segments_(splitAt(relative, kPathSeparator)),
        limits_(context, hint, "folders", bounds) {}

  std::vector<String> folders(const String& prefix) {
    expand(prefix, 0);
    // Moves the result out, so an expansion object serves a single call.
    return std::move(folders_);
  }

 private:
  // prefix: empty, or a directory ending in a separator.
  void expand(const String& prefix, int32_t index) {
    if (limits_.matchesFull()) return;
    String directory = prefix;
    int32_t at = index;
    for (; at < segments_.count() && !isNamePattern(segments_.at(at)); ++at) {
      directory.append(segments_.at(at));
      if (at + 1 < segments_.count()) directory.append(kPathSeparator);
    }
    if (at == segments_.count()) {
      // Below a pattern's match the rest of the path must be there too.
      if (index > 0 && at > index && !machine_.isDirectory(directory)) return;
      if (limits_.roomForMatch(static_cast<uint32_t>(folders_.size()))) {
        folders_.push_back(directory);
      }
      return;
    }
    std::vector<String> names;
    if (limits_.listingStopped() || !listMatches(directory, segments_.at(at), names)) return;
    // Sorted before the descent, so that a cut at the match limit drops the oldest names.
    sortNewestFirst(names, machine_.namesIgnoreCase());
    const bool last = at + 1 == segments_.count();
    for (const String& name : names) {
      // An inner match needs its separator because the next level appends to it directly; the last
      // one is a finished result.
      expand(last ? directory + name : directory + name + String(1, kPathSeparator), at + 1);
    }
  }

  // The folders in directory (empty, or ending in a separator) whose names
  // match pattern.
  bool listMatches(const String& directory, const String& pattern, std::vector<String>& names) {
    std::unique_ptr<Machine::DirectoryListing> listing;
    sys::DirectoryEntry entry;
    sys::Result result = machine_.listDirectory(directory + "*", entry,
                                                sys::DirectoryListing::kNamesAndKinds, listing);
    if (!result.ok()) {
      warnUnlisted(directory, result.code());
      return false;
    }
    const bool ignoreCase = machine_.namesIgnoreCase();
    // listDirectory has already filled in the first entry, so the body runs before next is called.
    for (; result.ok(); result = listing->next(entry)) {
      logSkippedNames(context_, directory.empty() ? String(".") : directory, entry);
      // "." and ".." are no names of the folder: they do not count.
      if (isDotEntry(entry.name)) continue;
      // Returns true at the bound so that expand still tries the names gathered so far.
      if (!limits_.countListed()) return true;
      if (!matchesNamePattern(entry.name, pattern, ignoreCase)) continue;
      if (isFolder(directory + entry.name, entry.attributes)) names.push_back(entry.name);
    }
    logSkippedNames(context_, directory.empty() ? String(".") : directory, entry);
    if (!result.is(sys::kErrorNoMoreFiles)) {
      warnUnlisted(directory, result.code());
      return false;
    }
    return true;
  }

  bool isFolder(const String& path, uint32_t attributes) {
    if (attributes & sys::kAttributeDirectory) return true;
    // A link to a file can carry the reparse attribute too, so the target has to be looked up.
    return (attributes & sys::kAttributeReparsePoint) && machine_.isDirectory(path);
  }

  void warnUnlisted(const String& directory, uint32_t error) const {
    if (isMissing(error)) return;
    logMessage(context_,
               "Unable to list " + (directory.empty() ? String(".") : directory) +
                   " for path hint " + hint_ + ": " + systemErrorText(error),
               kLogWarning);
  }

  RunContext& context_;
  Machine& machine_;
  const String& hint_;
  StringList segments_;
  PatternLimits limits_;
  std::vector<String> folders_;
};

}  // namespace

bool hasPathPattern(const String& hint) { return hint.find(kPatternMark) != String::npos; }

std::vector<String> expandPathHint(RunContext& context, Machine& machine, const String& prefix,
                                   const String& relative, const String& hint,
                                   PatternLimits::Bounds bounds) {
  return PathPatternExpansion(context, machine, relative, hint, bounds).folders(prefix);
}

}  // namespace tw
