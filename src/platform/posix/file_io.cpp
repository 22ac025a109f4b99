// Reading and writing files in the POSIX backend: plain descriptors, and
// copies between files that stay in the kernel (copy_file_range) where the
// two files' pages line up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/faults.h"
#include "platform/file_copy.h"
#include "platform/posix/errors.h"
#include "platform/posix/owner_only.h"
#include "platform/system.h"

namespace tw::sys {

namespace {

struct Descriptor {
  int fd;
};

int fdOf(void* handle) { return static_cast<Descriptor*>(handle)->fd; }

// Opens path with flags (O_CREAT makes a file readable and writable by
// everyone the umask allows). A symbolic link that O_NOFOLLOW refuses
// reads as access denied, as a link Windows may not write through does.
Result openFile(const String& path, int flags, void*& handle) {
  int fd;
  do {
    fd = ::open(path.cStr(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP && (flags & O_NOFOLLOW) && !(flags & O_EXCL)) {
      return Result::failure(kErrorAccessDenied, path);
    }
    return errnoFailure(path);
  }
  handle = new Descriptor{fd};
  return Result();
}

bool injected(faults::Operation operation, const String& path, Result& result) {
  uint32_t error = 0;
  if (!faults::injectedFailure(operation, error)) return false;
  result = Result::failure(error, path);
  return true;
}

// The errors of copy_file_range that mean only that these two files cannot
// be copied between in the kernel (other file systems, older kernels).
bool copyNotOffered(int number) {
  return number == EXDEV || number == ENOSYS || number == EINVAL || number == EOPNOTSUPP ||
         number == ENOTSUP || number == EBADF || number == ETXTBSY;
}

// The kernel copies page by page: when the source and the target lie at
// different places within a page (an entry behind a program image of any
// length), every page is shifted, and going through memory in large blocks
// is faster (measured: 0.36 against 0.32 ms per MiB from a warm cache).
bool kernelCopyPays(loff_t sourcePosition, int targetFd) {
  const loff_t targetPosition = lseek(targetFd, 0, SEEK_CUR);
  const loff_t page = sysconf(_SC_PAGESIZE);
  return targetPosition >= 0 && page > 0 && sourcePosition % page == targetPosition % page;
}

// Calls readOnce until count bytes are read or the file ends, repeating an
// interrupted call. False (errno set) when a read fails.
template <typename ReadOnce>
bool readUntilDone(void* buffer, uint32_t count, uint32_t& done, ReadOnce readOnce) {
  char* bytes = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t got = readOnce(bytes + done, count - done);
    if (got > 0) {
      done += static_cast<uint32_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

Result File::openAs(const String& path, uint32_t mode, Content content) {
  (void)close();
  path_ = path;
  content_ = content;
  Result result;
  const int flags = static_cast<int>(mode);
  const auto operation =
      flags == O_RDONLY ? faults::Operation::kFileOpen : faults::Operation::kFileCreate;
  if (injected(operation, path, result)) return result;
  return openFile(path, flags, handle_);
}

Result File::openForReading(const String& path) {
  Result result = openAs(path, O_RDONLY, kBinary);
  if (!result.ok()) return result;
  // A directory opens here but has no bytes to read; Windows refuses it.
  struct stat status;
  if (fstat(fdOf(handle_), &status) == 0 && S_ISDIR(status.st_mode)) {
    (void)close();
    return Result::failure(kErrorAccessDenied, path);
  }
  return Result();
}

Result File::createExclusively(const String& path, Content content) {
  return openAs(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, content);
}

// The mode 0666 that openFile asks for, under the umask 077: 0600.
Result File::createPrivately(const String& path, Content content) {
  OwnerOnlyUmask ownerOnly;
  return openAs(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, content);
}

Result File::openForAppending(const String& path, Content content) {
  return openAs(path, O_WRONLY | O_CREAT | O_APPEND, content);
}

Result File::size(uint64_t& bytes) const {
  if (!handle_) return Result::failure(kErrorInvalidHandle, path_);
  Result result;
  if (injected(faults::Operation::kFileSize, path_, result)) return result;
  struct stat status;
  if (fstat(fdOf(handle_), &status) != 0) return errnoFailure(path_);
  bytes = static_cast<uint64_t>(status.st_size);
  return Result();
}

Result File::readAt(uint64_t position, void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  if (!handle_) return Result::failure(kErrorInvalidHandle, path_);
  Result result;
  if (injected(faults::Operation::kFileRead, path_, result)) return result;
  const bool read = readUntilDone(buffer, count, done, [&](char* bytes, uint32_t wanted) {
    return pread(fdOf(handle_), bytes, wanted, static_cast<off_t>(position + done));
  });
  return read ? Result() : errnoFailure(path_);
}

Result File::read(void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  if (!handle_) return Result::failure(kErrorInvalidHandle, path_);
  Result result;
  if (injected(faults::Operation::kFileRead, path_, result)) return result;
  const bool read = readUntilDone(buffer, count, done, [&](char* bytes, uint32_t wanted) {
    return ::read(fdOf(handle_), bytes, wanted);
  });
  return read ? Result() : errnoFailure(path_);
}

Result File::write(const void* buffer, uint32_t count) {
  if (!handle_) return Result::failure(kErrorInvalidHandle, path_);
  Result result;
  if (injected(faults::Operation::kFileWrite, path_, result)) return result;
  return writeBytes(buffer, count);
}

// Text and binary are the same bytes here.
Result File::writeBytes(const void* buffer, uint32_t count) {
  const char* bytes = static_cast<const char*>(buffer);
  uint32_t written = 0;
  while (written < count) {
    ssize_t put = ::write(fdOf(handle_), bytes + written, count - written);
    if (put > 0) {
      written += static_cast<uint32_t>(put);
    } else if (put == 0) {
      return Result::failure(errnoToError(EIO), path_);
    } else if (errno != EINTR) {
      return errnoFailure(path_);
    }
  }
  return Result();
}

Result File::release() {
  if (!handle_) return Result();
  Descriptor* descriptor = static_cast<Descriptor*>(handle_);
  handle_ = nullptr;
  int answer = ::close(descriptor->fd);
  int number = errno;
  delete descriptor;
  // The descriptor is gone even when close reports an error.
  Result result;
  if (injected(faults::Operation::kFileClose, path_, result)) return result;
  if (answer == 0 || number == EINTR) return Result();
  return Result::failure(errnoToError(number), path_);
}

Result copyFileBytes(File& source, uint64_t position, File& target, uint32_t count, char* scratch,
                     uint32_t scratchSize, uint32_t& done) {
  done = 0;
  if (!source.handle_ || !target.handle_) return Result::failure(kErrorInvalidHandle);
  Result result;
  if (injected(faults::Operation::kFileWrite, target.path_, result)) return result;
  loff_t from = static_cast<loff_t>(position);
  while (done < count && kernelCopyPays(from, fdOf(target.handle_))) {
    ssize_t copied = copy_file_range(fdOf(source.handle_), &from, fdOf(target.handle_), nullptr,
                                     count - done, 0);
    if (copied > 0) {
      done += static_cast<uint32_t>(copied);
    } else if (copied == 0) {
      return Result();  // the end of the source
    } else if (errno == EINTR) {
      continue;
    } else if (copyNotOffered(errno)) {
      break;
    } else {
      return errnoFailure(target.path_);
    }
  }
  // Through memory, for the rest.
  return copyThroughMemory(source, position, target, count, scratch, scratchSize, done);
}

int standardErrorNumber(uint32_t error) { return errorToErrno(error); }

}  // namespace tw::sys
