// The temporary area and free disk space of the POSIX backend.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/faults.h"
#include "platform/posix/errors.h"
#include "platform/system.h"

namespace tw::sys {

namespace {

// GetTempFileNameA tries every one of the 65535 numbers before giving up.
const uint32_t kTempNumbers = 0xFFFF;

uint32_t clampTo32(unsigned long long value) {
  return static_cast<uint32_t>(std::min<unsigned long long>(value, 0xFFFFFFFFull));
}

// The nearest existing directory of a path, for statvfs.
std::string existingAncestor(std::string path) {
  while (!path.empty() && access(path.c_str(), F_OK) != 0) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return path.empty() ? "." : path;
}

}  // namespace

Result tempPath(String& path) {
  const char* variable = std::getenv("TMPDIR");
  std::string directory = variable && *variable ? variable : "/tmp";
  if (directory.back() != '/') directory += '/';
  path = String(directory);
  return Result();
}

Result tempFileName(const String& directory, const char* prefix, String& name) {
  uint32_t injected;
  if (faults::injectedFailure(faults::Operation::kTempFileName, injected)) {
    return Result::failure(injected, directory);
  }
  std::string base = directory.str();
  if (!base.empty() && base.back() != '/') base += '/';
  uint32_t number = static_cast<uint32_t>(std::time(nullptr) ^ getpid()) & kTempNumbers;
  for (uint32_t attempt = 0; attempt < kTempNumbers; ++attempt) {
    number = number % kTempNumbers + 1;  // 1 ... 0xFFFF, as 0 asks for a new number
    char file[16];
    std::snprintf(file, sizeof file, "%X.TMP", number);
    std::string candidate = base + prefix + file;
    int descriptor = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor >= 0) {
      close(descriptor);
      name = String(candidate);
      return Result();
    }
    if (errno == ENOENT || errno == ENOTDIR) {
      // GetTempFileNameA: no such directory
      return Result::failure(kErrorDirectory, directory);
    }
    if (errno != EEXIST) return errnoFailure(directory);
  }
  return Result::failure(kErrorFileExists, directory);
}

Result diskFreeSpace(const String& root, DiskSpace& space) {
  uint32_t injected;
  if (faults::injectedFailure(faults::Operation::kDiskFreeSpace, injected)) {
    return Result::failure(injected, root);
  }
  if (faults::fixedDiskSpace(space)) return Result();
  std::string path = existingAncestor(root.empty() ? std::string(".") : root.str());
  struct statvfs status;
  if (statvfs(path.c_str(), &status) != 0) return errnoFailure(root);
  space.sectorsPerCluster = 1;
  space.bytesPerSector = static_cast<uint32_t>(status.f_frsize ? status.f_frsize : status.f_bsize);
  space.freeClusters = clampTo32(status.f_bavail);
  space.totalClusters = clampTo32(status.f_blocks);
  return Result();
}

}  // namespace tw::sys
