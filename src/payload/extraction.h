// Writing embedded files to disk: one entry into a directory, or the whole
// payload with an input file that reproduces the run.
#ifndef TW_PAYLOAD_EXTRACTION_H_
#define TW_PAYLOAD_EXTRACTION_H_

#include "base/string.h"
#include "core/run_context.h"
#include "payload/file_index.h"
#include "payload/file_index_entry.h"

namespace tw {

// Copies the entry's stored bytes from the run's launcher file to directory plus
// the entry's name (an empty directory is the current one) and returns that
// path. Throws LauncherException when the name is not a plain file name,
// the disk lacks room, or the file cannot be written.
String extractEntry(RunContext& context, const FileIndexEntry& entry, const String& directory);

// Writes every entry of index and an input.tag that reproduces the run into
// the current directory. Throws LauncherException as extractEntry does.
void extractAll(RunContext& context, const FileIndex& index);

}  // namespace tw

#endif  // TW_PAYLOAD_EXTRACTION_H_
