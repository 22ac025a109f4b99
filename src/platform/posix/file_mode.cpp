// File modes of the POSIX backend.
#include <sys/stat.h>

#include "platform/posix/errors.h"
#include "platform/system.h"

namespace tw::sys {

Result markExecutable(const String& path) {
  struct stat status {};
  if (stat(path.cStr(), &status) != 0) return errnoFailure(path);
  // Execute permission for whoever may read the file.
  const mode_t readBits = status.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  if (chmod(path.cStr(), status.st_mode | (readBits >> 2)) != 0) return errnoFailure(path);
  return Result();
}

}  // namespace tw::sys
