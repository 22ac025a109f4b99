// Removal of what the launcher put in the temporary area, at the end of
// every run.
#ifndef TW_FILES_REMOVAL_H_
#define TW_FILES_REMOVAL_H_

#include <cstdint>

#include "base/string.h"
#include "base/string_list.h"
#include "core/directory_walker.h"
#include "core/run_context.h"

namespace tw {

// An entry that is still there is tried again every kRemovalRetryMilliseconds,
// up to kRemovalAttempts times in all (about two seconds); then it is logged
// as a warning and left, so that one locked file cannot hold the launcher.
inline constexpr uint32_t kRemovalRetryMilliseconds = 50;
inline constexpr uint32_t kRemovalAttempts = 40;

// Deletes the recorded temporary directories, newest first, then the
// recorded files, newest first; then, after "-tw:orig", arranges the
// deletion of the running launcher. Only recorded entries are touched.
void removeTempFiles(RunContext& context);

// Deletes a file, or a directory with everything below it, as far as it
// can. A missing path is left alone, and so is an empty one. True when the
// path itself was deleted; false says nothing about whether it is there.
bool deletePath(RunContext& context, const String& path);

// Deletes one file or one empty directory, clearing its read-only attribute
// first. Logs a warning and returns false when it cannot.
bool deleteOne(RunContext& context, const String& path);

// Deletes a directory tree: every file as it is listed, then the visited
// directories from the deepest up, leaving out those that still hold
// something that failed. Linked directories are removed as links, never
// walked through, so nothing outside the tree is touched.
class TreeDeleter : public DirectoryWalker {
 public:
  explicit TreeDeleter(RunContext& context) : DirectoryWalker(context), context_(context) {}

  bool walk(const String& root) override;
  bool visitFile(const String& path) override;
  bool skipDirectory(const String& path) override;

  const StringList& failedDirectories() const { return failed_; }
  // Whether the last walk deleted its root.
  bool rootDeleted() const { return rootDeleted_; }

 private:
  bool holdsFailure(const String& directory) const;

  RunContext& context_;
  StringList failed_;
  bool rootDeleted_ = false;
};

}  // namespace tw

#endif  // TW_FILES_REMOVAL_H_
