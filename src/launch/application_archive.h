// The application's archive for APPLICATION_ARCHIVE: produced once per run
// (the settings' applicationArchivePath) and shared by every launch script.
#ifndef TW_LAUNCH_APPLICATION_ARCHIVE_H_
#define TW_LAUNCH_APPLICATION_ARCHIVE_H_

#include "base/string.h"
#include "core/run_context.h"
#include "payload/file_index.h"

namespace tw {

// Extracts every application archive entry of payload (may be null) into
// a new temporary directory; the last one extracted is the archive. Empty
// when there is none, and the next call tries again. Throws
// LauncherException when a directory cannot be made or a file extracted.
String applicationArchive(RunContext& context, const FileIndex* payload);

// Copies the archive name (relative to the original launcher's directory)
// into a new temporary directory. Empty, with a warning logged, when the
// archive cannot be opened. Throws LauncherException with messages 15 and
// 16 around the error number when the copy cannot be written.
String applicationArchive(RunContext& context, const String& name);

}  // namespace tw

#endif  // TW_LAUNCH_APPLICATION_ARCHIVE_H_
