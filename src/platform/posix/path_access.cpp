// Access facts of the POSIX backend: the owner and mode bits of lstat,
// judged against the effective user of the launcher.
#include "platform/path_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/errors.h"

namespace tw::sys {

Result pathAccess(const String& path, PathAccess& access) {
  struct stat status;
  if (lstat(path.cStr(), &status) != 0) return errnoFailure(path);
  access = PathAccess();
  access.judged = true;
  access.isLink = S_ISLNK(status.st_mode);
  access.isDirectory = S_ISDIR(status.st_mode);
  access.ownerTrusted = status.st_uid == geteuid() || status.st_uid == 0;
  access.owner = "uid " + String(std::to_string(status.st_uid));
  const bool groupWrites = (status.st_mode & S_IWGRP) != 0;
  const bool othersWrite = (status.st_mode & S_IWOTH) != 0;
  access.othersMayWrite = groupWrites || othersWrite;
  if (groupWrites && othersWrite) {
    access.writers = "its group and others";
  } else if (groupWrites) {
    access.writers = "its group";
  } else if (othersWrite) {
    access.writers = "others";
  }
  access.entriesKeptByOwners = access.isDirectory && (status.st_mode & S_ISVTX) != 0;
  return Result();
}

}  // namespace tw::sys
