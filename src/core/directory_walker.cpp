#include "core/directory_walker.h"

#include "base/exceptions.h"
#include "base/paths.h"
#include "core/log.h"
#include "core/message_text.h"
#include "core/run_context.h"
#include "core/status_display.h"
#include "platform/system.h"

namespace tw {

void logSkippedNames(RunContext& context, const String& directory,
                     const sys::DirectoryEntry& entry) {
  for (const String& name : entry.skippedNames) {
    logMessage(context,
               "Skipped the name " + name + " in " + directory +
                   ": it holds characters that cannot be named again.",
               kLogWarning);
  }
}

bool DirectoryWalker::skipDirectory(const String& /*path*/) { return false; }

bool DirectoryWalker::walk(const String& root) {
  visited_.clear();
  pending_.clear();
  pending_.append(root);
  int32_t fileCount = 0;
  bool stop = false;
  while (!stop && pending_.count() > 0) {
    String directory = pending_.last();
    pending_.removeAt(pending_.count() - 1);
    visited_.append(directory);
    String prefix = withTrailingSeparator(directory);
    if (skipDirectory(prefix)) continue;
    stop = listDirectory(prefix, fileCount);
  }
  return stop;
}

bool DirectoryWalker::listDirectory(const String& prefix, int32_t& fileCount) {
  sys::DirectoryListing listing;
  sys::DirectoryEntry entry;
  if (!listing.open(prefix + "*", entry, sys::DirectoryListing::kNamesAndKinds).ok()) return false;
  bool stop = false;
  while (!stop) {
    logSkippedNames(context_, prefix, entry);
    if (!isDotEntry(entry.name)) {
      String path = prefix + entry.name;
      if (entry.attributes & sys::kAttributeDirectory) {
        pending_.append(path);
      } else {
        stop = visitFile(path);
        if (++fileCount % kFilesPerStep == 0) uiStep(context_, 1);
      }
    }
    if (stop) break;
    const sys::Result listed = listing.next(entry);
    if (!listed.ok()) {
      logSkippedNames(context_, prefix, entry);
      if (listed.is(sys::kErrorNoMoreFiles)) break;
      throw LauncherException(systemErrorText(listed.code()));
    }
  }
  return stop;
}

}  // namespace tw
