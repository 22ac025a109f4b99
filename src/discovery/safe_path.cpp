/*
 * Walks from an executable up through its folders and reports the first place that someone else
 * could change. The walk covers the path as given and, if that is relative or passes a link, the
 * resolved path as well. Facts about each place come through PathFacts, so the same logic runs on
 * the system or on a table. Any error while examining or resolving counts as a failed place, and
 * isSafeToRun turns the outcome into a yes or no with a log line.
 */
#include "discovery/safe_path.h"

#include <vector>

#include "base/paths.h"
#include "core/log.h"
#include "core/message_text.h"
#include "platform/system.h"

namespace tw {

namespace {

// "C:" alone means the current directory of that drive, so placesOn puts the separator back to
// name the root.
bool isDriveRoot(const String& path) { return path.length() == 2 && path[1] == ':'; }

bool isAbsolute(const String& path) {
  if (!path.empty() && path[0] == kPathSeparator) return true;
  return path.length() >= 3 && path[1] == ':' && path[2] == kPathSeparator;
}

// path, then each folder above it: "/opt/jdk/bin/java", "/opt/jdk/bin",
// ..., "/"; "C:\jdk\bin\java.exe", ..., "C:\". A share ends at its name.
std::vector<String> placesOn(const String& path) {
  std::vector<String> places{path};
  String current = path;
  while (true) {
    uint32_t end = current.length();
    while (end > 1 && current[end - 1] == kPathSeparator) --end;
    // The search starts before any trailing separators, so "/opt/jdk/" leads to "/opt" and not to
    // itself.
    const uint32_t separator = current.rfind(kPathSeparator, end - 1);
    if (separator == String::npos) break;
    if (separator == 0) {
      // For "/" itself end is 1, and the root is not listed a second time.
      if (end > 1) places.push_back(current.substr(0, 1));
      break;
    }
    const String parent = current.substr(0, separator);
    if (isDriveRoot(parent)) {
      places.push_back(parent + String(1, kPathSeparator));
      break;
    }
    // "\\server" is no folder: a share's places end at "\\server\share".
    if (separator == 1 && parent[0] == kPathSeparator) break;
    // From "\\server\share\jdk" the share is listed; the next parent, "\\server", has no separator
    // after its first two and ends the walk.
    if (parent.length() > 2 && parent[0] == kPathSeparator && parent[1] == kPathSeparator &&
        parent.find(kPathSeparator, 2) == String::npos) {
      break;
    }
    places.push_back(parent);
    current = parent;
  }
  return places;
}

// Judges one place; false with the reason when it fails.
bool judge(const String& place, const PathFacts& facts, bool& isLink, String& reason) {
  sys::PathAccess access;
  const uint32_t error = facts.access(place, access);
  if (error != 0) {
    reason = "cannot be examined: " + systemErrorText(error);
    return false;
  }
  if (!access.judged) return true;
  // A link is only noted here, before owner and writers are looked at. The walk along the resolved
  // path judges what it leads to.
  if (access.isLink) {
    isLink = true;
    return true;
  }
  if (!access.ownerTrusted) {
    reason = "belongs to " + access.owner;
    return false;
  }
  // Keeping entries to their owners excuses only a folder: /tmp with its sticky bit passes, a file
  // that others may write does not.
  if (access.othersMayWrite && !(access.isDirectory && access.entriesKeptByOwners)) {
    reason = "is writable by " + access.writers;
    return false;
  }
  return true;
}

// Stops at the first failure, the one nearest to the executable. passesLink is only ever set,
// never cleared, so the caller's value survives the walk.
bool findUnsafeAlong(const String& path, const PathFacts& facts, bool& passesLink,
                     UnsafePlace& unsafe) {
  for (const String& place : placesOn(path)) {
    String reason;
    if (!judge(place, facts, passesLink, reason)) {
      unsafe.path = place;
      unsafe.reason = reason;
      return true;
    }
  }
  return false;
}

}  // namespace

PathFacts systemPathFacts() {
  return PathFacts{
      [](const String& path, sys::PathAccess& access) {
        return sys::pathAccess(path, access).code();
      },
      [](const String& path, String& resolved) { return sys::resolveLinks(path, resolved); }};
}

bool findUnsafePlace(const String& executable, const PathFacts& facts, UnsafePlace& unsafe) {
  // A relative path starts as if it held a link, which skips the first walk and goes straight to
  // the resolved form.
  bool passesLink = !isAbsolute(executable);
  // Both walks are needed: this one judges the folders that hold the link, the later one those
  // around its target.
  if (!passesLink && findUnsafeAlong(executable, facts, passesLink, unsafe)) return true;
  if (!passesLink) return false;
  String resolved;
  const sys::Result resolution = facts.resolveLinks(executable, resolved);
  if (!resolution.ok()) {
    unsafe.path = executable;
    unsafe.reason = "cannot be resolved: " + systemErrorText(resolution.code());
    return true;
  }
  // The resolved path holds no link; one reported there is not followed
  // again.
  bool ignored = false;
  return findUnsafeAlong(resolved, facts, ignored, unsafe);
}

bool isSafeToRun(RunContext& context, const String& executable) {
  UnsafePlace unsafe;
  if (!findUnsafePlace(executable, systemPathFacts(), unsafe)) return true;
  // The reason is worded to follow the path, as in "/opt/jdk is writable by ...", so the two are
  // joined by a blank alone.
  logMessage(context,
             "Skipping " + executable + " because another user could change it: " + unsafe.path +
                 " " + unsafe.reason,
             kLogPlain);
  return false;
}

}  // namespace tw
