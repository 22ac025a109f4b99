/*
 * Finds the place of the cache from environment variables, makes it and judges whether others
 * could change it. openCacheFolder runs these steps in order: cacheFolderPath gives a path without
 * touching the disk, makeFolders creates what is missing, and isPrivatePlace has the last word,
 * also on a folder that was there before. A step that fails ends the sequence with one log line,
 * and folder may then still hold the refused path.
 */
#include "cache/cache_folder.h"

#include "base/paths.h"
#include "core/log.h"
#include "core/message_text.h"
#include "platform/path_access.h"
#include "platform/system.h"

namespace tw {

namespace {

constexpr bool kWindowsRules = kPathSeparator == '\\';

// A variable that is set but empty counts as unset. value may be overwritten even then, so it is
// read only after true.
bool variable(Machine& machine, const char* name, String& value) {
  return machine.environmentVariable(name, value) && !value.empty();
}

bool isAbsolute(const String& path) {
  if (kWindowsRules) {
    return path.length() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  }
  return !path.empty() && path[0] == '/';
}

// Makes folder and every missing folder above it, each private.
bool makeFolders(const String& folder, sys::Result& failure) {
  if (folder.empty()) return false;
  if (sys::isDirectory(folder)) return true;
  // Climbs until a folder exists, then creates on the way back: with only /a there, /a/b/cache
  // makes /a/b first. A parent equal to folder stops the climb.
  const String parent = directoryOf(withoutTrailingSeparators(folder));
  if (!parent.empty() && parent != folder && !sys::isDirectory(parent)) {
    if (!makeFolders(parent, failure)) return false;
  }
  failure = sys::createPrivateDirectory(folder);
  // Another process may have made the folder since the check above; a file of that name still
  // fails.
  return failure.ok() || (failure.is(sys::kErrorAlreadyExists) && sys::isDirectory(folder));
}

}  // namespace

String cacheFolderPath(Machine& machine, const String& tempFolder) {
  String value;
  if (variable(machine, "TW_CACHE_DIR", value)) return withoutTrailingSeparators(value);
  if (kWindowsRules) {
    if (variable(machine, "LOCALAPPDATA", value)) {
      return joinPath(joinPath(withoutTrailingSeparators(value), "Tarrowind"), "cache");
    }
    const String parent = directoryOf(withoutTrailingSeparators(tempFolder));
    if (parent.empty()) return String();
    return joinPath(joinPath(withoutTrailingSeparators(parent), "Tarrowind"), "cache");
  }
  if (variable(machine, "XDG_CACHE_HOME", value) && isAbsolute(value)) {
    return joinPath(withoutTrailingSeparators(value), "tarrowind");
  }
  if (variable(machine, "HOME", value) && isAbsolute(value)) {
    return joinPath(joinPath(withoutTrailingSeparators(value), ".cache"), "tarrowind");
  }
  return String();
}

bool isPrivatePlace(RunContext& context, const String& path) {
  sys::PathAccess access;
  const sys::Result examined = sys::pathAccess(path, access);
  String reason;
  // The first test that applies decides, so a link is refused even where owners cannot be judged.
  if (!examined.ok()) {
    reason = "it cannot be examined: " + systemErrorText(examined.code());
  } else if (access.isLink) {
    reason = "it is a link";
  } else if (!access.judged) {
    return true;
  } else if (!access.ownerTrusted) {
    reason = "it belongs to " + access.owner;
  } else if (access.othersMayWrite) {
    reason = access.writers + " may write to it";
  } else {
    return true;
  }
  logMessage(context, "Not using the cache at " + path + ": " + reason, kLogWarning);
  return false;
}

bool openCacheFolder(RunContext& context, Machine& machine, String& folder) {
  String temp;
  if (kWindowsRules) (void)sys::tempPath(temp);
  folder = cacheFolderPath(machine, temp);
  if (folder.empty()) {
    logMessage(context, "Not using a cache: no folder for it is known", kLogWarning);
    return false;
  }
  sys::Result failure;
  if (!makeFolders(folder, failure)) {
    logMessage(context, "Not using the cache at " + folder + ": " + systemErrorText(failure.code()),
               kLogWarning);
    return false;
  }
  return isPrivatePlace(context, folder);
}

}  // namespace tw
