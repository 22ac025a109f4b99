// Folders shared between launchers, POSIX backend: the rename that never
// replaces, the clock and the file locks (flock).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/posix/errors.h"
#include "platform/system.h"

namespace tw::sys {

Result moveDirectory(const String& from, const String& to) {
  if (::renameat2(AT_FDCWD, from.cStr(), AT_FDCWD, to.cStr(), RENAME_NOREPLACE) == 0) {
    return Result();
  }
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without RENAME_NOREPLACE: rename refuses a target
    // folder that holds anything, which the folders handed here always do.
    if (::rename(from.cStr(), to.cStr()) == 0) return Result();
  }
  if (errno == EEXIST || errno == ENOTEMPTY) return Result::failure(kErrorAlreadyExists, to);
  return errnoFailure(to);
}

uint64_t currentTimeSeconds() {
  const std::time_t now = std::time(nullptr);
  return now < 0 ? 0 : static_cast<uint64_t>(now);
}

namespace {

Result lockFile(const String& path, int operation, void*& handle) {
  const int descriptor = ::open(path.cStr(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return errnoFailure(path);
  if (::flock(descriptor, operation | LOCK_NB) != 0) {
    const int failure = errno;
    ::close(descriptor);
    if (failure == EWOULDBLOCK) return Result::failure(kErrorSharingViolation, path);
    errno = failure;
    return errnoFailure(path);
  }
  // The descriptor plus one, so that descriptor 0 is not the null handle.
  handle = reinterpret_cast<void*>(static_cast<intptr_t>(descriptor) + 1);
  return Result();
}

}  // namespace

Result FileLock::holdShared(const String& path) {
  release();
  return lockFile(path, LOCK_SH, handle_);
}

Result FileLock::holdAlone(const String& path) {
  release();
  return lockFile(path, LOCK_EX, handle_);
}

void FileLock::release() {
  if (handle_ == nullptr) return;
  ::close(static_cast<int>(reinterpret_cast<intptr_t>(handle_) - 1));
  handle_ = nullptr;
}

}  // namespace tw::sys
