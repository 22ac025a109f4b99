// File modes of the POSIX backend.
#include <sys/stat.h>

#include "platform/system.h"

namespace tw::sys {

bool markExecutable(const String& path) {
  struct stat status {};
  if (stat(path.cStr(), &status) != 0) return false;
  // Execute permission for whoever may read the file.
  const mode_t readBits = status.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  return chmod(path.cStr(), status.st_mode | (readBits >> 2)) == 0;
}

}  // namespace tw::sys
