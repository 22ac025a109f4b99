// File-system operations that several parts of the launcher share: the free
// space test, the existence test and the copy of a directory tree.
#ifndef TW_FILES_FILE_OPERATIONS_H_
#define TW_FILES_FILE_OPERATIONS_H_

#include <cstdint>

#include "base/string.h"
#include "core/run_context.h"
#include "platform/system.h"

namespace tw {

// The drive root whose free space counts for path: "X:\" for a path longer
// than three characters that starts so; otherwise empty, the current drive.
// On Linux an absolute path is its own root.
String diskRootOf(const String& path);

// Whether the free clusters of space hold bytes in files files: each file
// but a lone one gets a cluster of slack; a lone file is rounded up to
// whole clusters. Worked in floating point so that nothing overflows.
bool clustersSuffice(const sys::DiskSpace& space, int64_t bytes, int64_t files);

// The free space test for data about to be written below path. Throws
// LauncherException when the system cannot tell the free space.
bool hasDiskSpace(const String& path, int64_t bytes, int64_t files);

// True when path is a file that exists, also when another process holds it
// locked. Other failures are logged and count as missing; never throws.
bool fileExists(RunContext& context, const String& path);

// The bytes of every file below directory (low 32 bits of each size,
// wrapping), counting the files in fileCount.
int32_t treeSize(const String& directory, int32_t& fileCount);

// Copies the tree below source to destination, overwriting files. Throws
// LauncherException (text 34) before copying a tree that does not fit.
void copyTree(const String& source, const String& destination);

}  // namespace tw

#endif  // TW_FILES_FILE_OPERATIONS_H_
