// Reading and writing files in the POSIX backend: plain descriptors, and
// copies between files that stay in the kernel (copy_file_range) where the
// two files' pages line up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/faults.h"
#include "platform/posix/errors.h"
#include "platform/system.h"

namespace tw::sys {

namespace {

struct Descriptor {
  int fd;
};

int fdOf(void* handle) { return static_cast<Descriptor*>(handle)->fd; }

uint32_t openFile(const String& path, int flags, void*& handle) {
  int fd;
  do {
    fd = ::open(path.cStr(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errnoToError(errno);
  handle = new Descriptor{fd};
  return kErrorSuccess;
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

}  // namespace

File::~File() { close(); }

uint32_t File::openForReading(const String& path) {
  close();
  const uint32_t error = openFile(path, O_RDONLY, handle_);
  if (error != kErrorSuccess) return error;
  // A directory opens here but has no bytes to read; Windows refuses it.
  struct stat status;
  if (fstat(fdOf(handle_), &status) == 0 && S_ISDIR(status.st_mode)) {
    close();
    return errnoToError(EISDIR);
  }
  return kErrorSuccess;
}

uint32_t File::create(const String& path) {
  close();
  return openFile(path, O_WRONLY | O_CREAT | O_TRUNC, handle_);
}

uint32_t File::size(uint64_t& bytes) const {
  if (!handle_) return kErrorInvalidHandle;
  struct stat status;
  if (fstat(fdOf(handle_), &status) != 0) return errnoToError(errno);
  bytes = static_cast<uint64_t>(status.st_size);
  return kErrorSuccess;
}

uint32_t File::readAt(uint64_t position, void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  if (!handle_) return kErrorInvalidHandle;
  char* bytes = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t got =
        pread(fdOf(handle_), bytes + done, count - done, static_cast<off_t>(position + done));
    if (got > 0) {
      done += static_cast<uint32_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      return errnoToError(errno);
    }
  }
  return kErrorSuccess;
}

uint32_t File::write(const void* buffer, uint32_t count) {
  if (!handle_) return kErrorInvalidHandle;
  uint32_t injected = 0;
  if (faults::injectedFailure(faults::Operation::kFileWrite, injected)) return injected;
  const char* bytes = static_cast<const char*>(buffer);
  uint32_t written = 0;
  while (written < count) {
    ssize_t put = ::write(fdOf(handle_), bytes + written, count - written);
    if (put > 0) {
      written += static_cast<uint32_t>(put);
    } else if (put == 0) {
      return errnoToError(EIO);
    } else if (errno != EINTR) {
      return errnoToError(errno);
    }
  }
  return kErrorSuccess;
}

uint32_t File::close() {
  if (!handle_) return kErrorSuccess;
  Descriptor* descriptor = static_cast<Descriptor*>(handle_);
  handle_ = nullptr;
  int result = ::close(descriptor->fd);
  int number = errno;
  delete descriptor;
  // The descriptor is gone even when close reports an error.
  return result == 0 || number == EINTR ? kErrorSuccess : errnoToError(number);
}

uint32_t copyFileBytes(File& source, uint64_t position, File& target, uint32_t count, char* scratch,
                       uint32_t& done) {
  done = 0;
  if (!source.handle_ || !target.handle_) return kErrorInvalidHandle;
  uint32_t injected = 0;
  if (faults::injectedFailure(faults::Operation::kFileWrite, injected)) return injected;
  loff_t from = static_cast<loff_t>(position);
  while (done < count && kernelCopyPays(from, fdOf(target.handle_))) {
    ssize_t copied = copy_file_range(fdOf(source.handle_), &from, fdOf(target.handle_), nullptr,
                                     count - done, 0);
    if (copied > 0) {
      done += static_cast<uint32_t>(copied);
    } else if (copied == 0) {
      return kErrorSuccess;  // the end of the source
    } else if (errno == EINTR) {
      continue;
    } else if (copyNotOffered(errno)) {
      break;
    } else {
      return errnoToError(errno);
    }
  }
  if (done == count) return kErrorSuccess;
  // Through memory, for the rest.
  uint32_t got = 0;
  uint32_t error = source.readAt(position + done, scratch, count - done, got);
  if (error == kErrorSuccess) error = target.write(scratch, got);
  if (error == kErrorSuccess) done += got;
  return error;
}

int standardErrorNumber(uint32_t error) { return errorToErrno(error); }

}  // namespace tw::sys
