// What a path is, a link at its end not followed: a plain file, a folder,
// a link or something else (a device, a pipe, a socket), and for a file
// its size and whether it is runnable. The packer reads a runtime folder
// with it.
#ifndef TW_PLATFORM_FILE_KIND_H_
#define TW_PLATFORM_FILE_KIND_H_

#include <cstdint>

#include "base/string.h"
#include "platform/result.h"

namespace tw::sys {

enum class FileKind { kFile, kFolder, kLink, kOther };

struct FileFacts {
  FileKind kind = FileKind::kOther;
  uint64_t size = 0;  // of a file; 0 otherwise
  // The owner's execute bit (POSIX). Windows keeps no such bit: every file
  // counts as runnable there.
  bool executable = false;
};

// Fails when the path does not exist or cannot be examined. On Windows a
// reparse point (a junction or a symbolic link) is a link.
Result fileFacts(const String& path, FileFacts& facts);

}  // namespace tw::sys

#endif  // TW_PLATFORM_FILE_KIND_H_
