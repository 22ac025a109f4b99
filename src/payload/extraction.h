// Writing embedded files to disk: one entry into a directory, or the whole
// payload with an input file that reproduces the run.
#ifndef TW_PAYLOAD_EXTRACTION_H_
#define TW_PAYLOAD_EXTRACTION_H_

#include "base/string.h"
#include "core/run_context.h"
#include "payload/file_index.h"
#include "payload/file_index_entry.h"

namespace tw {

// What the directory an entry is extracted into is.
enum class TargetDirectory {
  // One that the run made for itself (newTempDir): the file is created new
  // and private to the user (0600 on Linux), never opened through anything
  // that is already there; an earlier entry of the same name is deleted
  // and made anew.
  kRunOwn,
  // One of the user's (the current directory, a folder the user chose): an
  // existing file of the name is replaced.
  kUsers,
};

// Copies the entry's stored bytes from the run's launcher file to directory plus
// the entry's name (an empty directory is the current one) and returns that
// path. Throws LauncherException when the name is not a plain file name,
// the disk lacks room, or the file cannot be written.
String extractEntry(RunContext& context, const FileIndexEntry& entry, const String& directory,
                    TargetDirectory target = TargetDirectory::kUsers);

// Writes every entry of index and an input.tag that reproduces the run into
// the current directory. Throws LauncherException as extractEntry does.
void extractAll(RunContext& context, const FileIndex& index);

}  // namespace tw

#endif  // TW_PAYLOAD_EXTRACTION_H_
