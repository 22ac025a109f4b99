// Depth-first walk over the files below a root directory. The walker owns
// the order, the skipping of "." and "..", the progress steps and the error
// report; a subclass decides what a file means and whether the walk stops.
#ifndef TW_CORE_DIRECTORY_WALKER_H_
#define TW_CORE_DIRECTORY_WALKER_H_

#include <cstdint>

#include "base/string.h"
#include "base/string_list.h"

namespace tw {

namespace sys {
struct DirectoryEntry;
}

class RunContext;

// Writes a warning to the run log for each name that the listing of
// directory passed over on its way to entry, as it cannot be written back
// to the system; a search that lists names calls it after each entry.
void logSkippedNames(RunContext& context, const String& directory,
                     const sys::DirectoryEntry& entry);

class DirectoryWalker {
 public:
  // One progress step is shown per this many files.
  static constexpr int32_t kFilesPerStep = 100;

  // The walk's progress steps go to context's display.
  explicit DirectoryWalker(RunContext& context) : context_(context) {}
  virtual ~DirectoryWalker() = default;
  DirectoryWalker(const DirectoryWalker&) = delete;
  DirectoryWalker& operator=(const DirectoryWalker&) = delete;

  // Visits every file below root: all files of a directory before any of its
  // subdirectories, which are taken in the reverse of their listing order.
  // A directory that cannot be listed is skipped silently; a listing that
  // breaks off throws LauncherException with the system's text. Returns
  // true when visitFile asked to stop.
  virtual bool walk(const String& root);

  // Called once for every file; true stops the walk.
  virtual bool visitFile(const String& path) = 0;

  // Called for every directory before it is listed; true leaves its
  // entries unlisted (the directory still counts as visited).
  virtual bool skipDirectory(const String& path);

  // Every directory taken during the last walk, in the order taken: the
  // root as given, below it parent + separator + name.
  const StringList& visited() const { return visited_; }

 private:
  // Lists one directory; returns the stop flag.
  bool listDirectory(const String& directory, int32_t& fileCount);

  RunContext& context_;
  StringList visited_;
  StringList pending_;
};

}  // namespace tw

#endif  // TW_CORE_DIRECTORY_WALKER_H_
