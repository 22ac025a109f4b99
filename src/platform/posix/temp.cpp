// The temporary area and free disk space of the POSIX backend.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/faults.h"
#include "platform/posix/errors.h"
#include "platform/posix/owner_only.h"
#include "platform/system.h"
#include "platform/temp_names.h"

namespace tw::sys {

namespace {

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

// The number the next temporary name of the process starts from: first
// from the time and the process id, so that another process starting in
// the same second begins elsewhere; then past the last name taken, so that
// the names the process holds are not walked over again. Global: it
// belongs to the process, not to one run.
uint32_t& nextNumber() {
  static uint32_t next =
      static_cast<uint32_t>(std::time(nullptr) ^ getpid()) % kTempNameNumbers + 1;
  return next;
}

// A failure of a call on path as createTempName reads it: what exists of
// that name (a link included, which is never followed) is taken.
Result creationFailure(const String& path) {
  if (errno == EEXIST) return Result::failure(kErrorAlreadyExists, path);
  if (errno == ENOENT || errno == ENOTDIR) return Result::failure(kErrorPathNotFound, path);
  return errnoFailure(path);
}

// An empty file readable and writable by its owner alone (0600), whatever
// the umask. O_EXCL makes it new: a link of that name counts as taken.
Result createPrivateFile(const String& path) {
  OwnerOnlyUmask ownerOnly;
  int descriptor;
  do {
    descriptor = open(path.cStr(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return creationFailure(path);
  close(descriptor);
  return Result();
}

// A new directory open to its owner alone (0700), whatever the umask.
Result createOwnerOnlyDirectory(const String& path) {
  OwnerOnlyUmask ownerOnly;
  if (mkdir(path.cStr(), 0700) != 0) return creationFailure(path);
  return Result();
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
  return createTempName(directory, prefix, nextNumber(), createPrivateFile, name);
}

Result makeTempDirectory(const String& directory, const char* prefix, String& name) {
  return createTempName(directory, prefix, nextNumber(), createOwnerOnlyDirectory, name);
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
