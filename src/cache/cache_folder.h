// The per-user cache folder, where the launcher keeps what one run proved
// for the next ones (remembered verifications, unpacked runtimes): where it
// lies, making it, and refusing one that someone else could change.
#ifndef TW_CACHE_CACHE_FOLDER_H_
#define TW_CACHE_CACHE_FOLDER_H_

#include "base/string.h"
#include "core/run_context.h"
#include "platform/machine.h"

namespace tw {

// Where the cache folder is meant to be, without looking at the disk:
// TW_CACHE_DIR when it is set and not empty; on Windows
// %LOCALAPPDATA%\Tarrowind\cache, else Tarrowind\cache beside the
// temporary folder (tempFolder, ending in a separator); on Linux
// $XDG_CACHE_HOME/tarrowind when that is an absolute path, else
// $HOME/.cache/tarrowind. Empty when none of these can be made.
String cacheFolderPath(Machine& machine, const String& tempFolder);

// Whether a folder or file of the cache may be trusted: it belongs to the
// launching user (or the administrator), no one else may write to it, and
// it is not a link. False, with a log line naming it and saying why, when
// it fails. A place the system cannot judge (no owners, as on the
// 95/98/Me family) passes.
bool isPrivatePlace(RunContext& context, const String& path);

// The cache folder, made (mode 0700 natively, with any missing folder
// above it) when it is missing. False, with a log line, when there is none
// that can be used.
bool openCacheFolder(RunContext& context, Machine& machine, String& folder);

}  // namespace tw

#endif  // TW_CACHE_CACHE_FOLDER_H_
