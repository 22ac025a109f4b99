#include "files/removal.h"

#include <string>

#include "core/log.h"
#include "core/message_text.h"
#include "files/self_deletion.h"
#include "files/temp_area.h"
#include "platform/system.h"

namespace tw {

namespace {

bool pathExists(const String& path) {
  uint32_t attributes = 0;
  return sys::fileAttributes(path, attributes).ok();
}

// Works through one removal list from its end, each entry until it is gone
// or its attempts are used up.
void removeAll(RunContext& context, StringList& list, const char* trace) {
  uint32_t attempts = 0;
  while (list.count() > 0) {
    const String path = list.last();
    if (context.log.debugLogOn) debugLog(context, trace + path, true);
    // A path just deleted needs no look to tell that it is gone.
    if (path.empty() || deletePath(context, path) || !pathExists(path)) {
      list.removeAt(list.count() - 1);
      attempts = 0;
    } else if (++attempts >= kRemovalAttempts) {
      logMessage(context,
                 "Gave up deleting " + path + ": it is still there after " +
                     String(std::to_string(kRemovalAttempts)) + " attempts.",
                 kLogWarning);
      list.removeAt(list.count() - 1);
      attempts = 0;
    } else {
      sys::sleepMilliseconds(kRemovalRetryMilliseconds);
    }
  }
}

}  // namespace

void removeTempFiles(RunContext& context) {
  removeAll(context, context.removals.directories, "Launcher: Deleting dir: ");
  removeAll(context, context.removals.files, "Launcher: Deleting file: ");
  if (context.settings.originalLauncherGiven) scheduleSelfDeletion(context);
}

bool deletePath(RunContext& context, const String& path) {
  // An empty path would name the current directory to the walker.
  if (path.empty()) return false;
  uint32_t attributes = 0;
  if (!sys::fileAttributes(path, attributes).ok()) return false;
  if (attributes & sys::kAttributeDirectory) {
    TreeDeleter deleter(context);
    deleter.walk(path);
    return deleter.rootDeleted();
  }
  return deleteOne(context, path);
}

bool deleteOne(RunContext& context, const String& path) {
  uint32_t attributes = 0;
  bool known = sys::fileAttributes(path, attributes).ok();
  if (known && (attributes & sys::kAttributeReadOnly)) {
    // Should this fail, the delete below reports why.
    (void)sys::setFileAttributes(path,
                                 attributes & ~static_cast<uint32_t>(sys::kAttributeReadOnly));
  }
  bool asDirectory = !known || (attributes & sys::kAttributeDirectory);
  const sys::Result deleted = asDirectory ? sys::removeDirectory(path) : sys::deleteFile(path);
  if (!deleted.ok()) {
    logMessage(context, "Could not delete " + path + " :  " + systemErrorText(deleted.code()),
               kLogWarning);
  }
  return deleted.ok();
}

bool TreeDeleter::walk(const String& root) {
  failed_.clear();
  rootDeleted_ = false;
  bool result = DirectoryWalker::walk(root);
  const StringList& directories = visited();
  for (int32_t i = directories.count() - 1; i >= 0; --i) {
    const String& directory = directories.at(i);
    if (holdsFailure(directory)) continue;
    if (!deleteOne(context_, directory)) {
      failed_.append(directory);
    } else if (i == 0) {
      rootDeleted_ = true;  // the walk takes the root first
    }
  }
  return result;
}

bool TreeDeleter::visitFile(const String& path) {
  deleteOne(context_, path);
  return false;
}

bool TreeDeleter::skipDirectory(const String& path) {
  // A junction or directory link is removed as itself, never emptied: what
  // it points to lies outside the tree.
  String directory = path;
  uint32_t length = directory.length();
  if (length > 1 && directory.at(length - 1) == sys::kPathSeparator &&
      directory.at(length - 2) != ':') {
    directory.erase(length - 1);
  }
  uint32_t attributes = 0;
  if (!sys::fileAttributes(directory, attributes).ok()) return false;
  if (attributes & sys::kAttributeReparsePoint) return true;
  // A read-only directory keeps its entries on Linux; clear it first.
  if (attributes & sys::kAttributeReadOnly) {
    // Should this fail, deleting the entries reports why.
    (void)sys::setFileAttributes(directory,
                                 attributes & ~static_cast<uint32_t>(sys::kAttributeReadOnly));
  }
  return false;
}

bool TreeDeleter::holdsFailure(const String& directory) const {
  for (int32_t i = 0; i < failed_.count(); ++i) {
    if (startsWithIgnoringCase(failed_.at(i), directory)) return true;
  }
  return false;
}

}  // namespace tw
