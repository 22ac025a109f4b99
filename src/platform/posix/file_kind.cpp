// File kinds of the POSIX backend: lstat, so that a link is seen as one.
#include "platform/file_kind.h"

#include <sys/stat.h>

#include "platform/posix/errors.h"

namespace tw::sys {

Result fileFacts(const String& path, FileFacts& facts) {
  struct stat status {};
  if (lstat(path.cStr(), &status) != 0) return errnoFailure(path);
  facts = FileFacts();
  if (S_ISREG(status.st_mode)) {
    facts.kind = FileKind::kFile;
    facts.size = static_cast<uint64_t>(status.st_size);
    facts.executable = (status.st_mode & S_IXUSR) != 0;
  } else if (S_ISDIR(status.st_mode)) {
    facts.kind = FileKind::kFolder;
  } else if (S_ISLNK(status.st_mode)) {
    facts.kind = FileKind::kLink;
  }
  return Result();
}

}  // namespace tw::sys
