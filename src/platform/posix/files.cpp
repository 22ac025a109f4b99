// Files, directories and listings of the POSIX backend, with the Win32
// attribute bits and error numbers the core expects.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/faults.h"
#include "platform/posix/errors.h"
#include "platform/system.h"

namespace tw::sys {

namespace {

uint32_t attributesOf(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) return kAttributeReparsePoint;
  uint32_t attributes = 0;
  if (S_ISDIR(status.st_mode)) attributes |= kAttributeDirectory;
  if ((status.st_mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
  return attributes == 0 ? static_cast<uint32_t>(kAttributeNormal) : attributes;
}

// The kind of a listed entry from the type the listing gives (no file
// status needed); false when the file system does not tell.
bool kindFromType(unsigned char type, uint32_t& attributes) {
  switch (type) {
    case DT_DIR:
      attributes = kAttributeDirectory;
      return true;
    case DT_LNK:
      attributes = kAttributeReparsePoint;
      return true;
    case DT_UNKNOWN:
      return false;
    default:
      attributes = kAttributeNormal;
      return true;
  }
}

// A call's answer as a result, with errno as the failed call left it.
Result resultOf(int answer, const String& path) {
  return answer == 0 ? Result() : errnoFailure(path);
}

// Win32 tells a missing file (2) from a missing directory on the way to it
// (3), where errno says ENOENT for both. After a call on path failed with
// ENOENT, errno becomes ENOTDIR (path not found) when the directory that
// would hold path is missing.
void tellMissingDirectory(const std::string& path) {
  if (errno != ENOENT) return;
  std::string directory = path;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  size_t slash = directory.find_last_of('/');
  if (slash == std::string::npos) return;  // held by the current directory
  directory.resize(slash == 0 ? 1 : slash);
  struct stat status;
  bool held = stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  errno = held ? ENOENT : ENOTDIR;
}

// lstat with the Win32 distinction of a missing file and a missing path.
bool statNoFollow(const String& path, struct stat& status) {
  if (lstat(path.cStr(), &status) == 0) return true;
  tellMissingDirectory(path.str());
  return false;
}

// The directory named by a listing pattern: the pattern without its final
// "*" or "*.*"; an empty directory part is the current directory.
bool patternDirectory(const String& pattern, std::string& directory) {
  const std::string& text = pattern.str();
  size_t cut;
  if (text.size() >= 3 && text.compare(text.size() - 3, 3, "*.*") == 0) {
    cut = text.size() - 3;
  } else if (!text.empty() && text.back() == '*') {
    cut = text.size() - 1;
  } else {
    errno = EINVAL;
    return false;
  }
  directory = cut == 0 ? std::string(".") : text.substr(0, cut);
  return true;
}

}  // namespace

Result fileAttributes(const String& path, uint32_t& attributes) {
  uint32_t injected;
  if (faults::injectedFailure(faults::Operation::kFileAttributes, injected)) {
    return Result::failure(injected, path);
  }
  struct stat status;
  if (!statNoFollow(path, status)) return errnoFailure(path);
  attributes = attributesOf(status);
  return Result();
}

Result setFileAttributes(const String& path, uint32_t attributes) {
  struct stat status;
  if (!statNoFollow(path, status)) return errnoFailure(path);
  if (S_ISLNK(status.st_mode)) return Result();  // links have no mode of their own
  mode_t mode = status.st_mode & 07777;
  mode = (attributes & kAttributeReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                           : (mode | S_IWUSR);
  return resultOf(chmod(path.cStr(), mode), path);
}

bool isDirectory(const String& path) {
  struct stat status;
  return stat(path.cStr(), &status) == 0 && S_ISDIR(status.st_mode);
}

Result resolveLinks(const String& path, String& resolved) {
  char* real = realpath(path.cStr(), nullptr);
  if (!real) return errnoFailure(path);
  resolved = String(real);
  std::free(real);
  return Result();
}

Result currentDirectory(String& directory) {
  std::string buffer(256, '\0');
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return errnoFailure();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  directory = String(std::move(buffer));
  return Result();
}

Result fullPathName(const String& path, String& full) {
  if (!path.empty() && path[0] == '/') {
    full = path;
    return Result();
  }
  String directory;
  const Result current = currentDirectory(directory);
  if (!current.ok()) return current;
  full = withTrailingSeparator(directory) + path;
  return Result();
}

Result deleteFile(const String& path) {
  if (unlink(path.cStr()) == 0) return Result();
  const int failure = errno;
  struct stat status;
  if (statNoFollow(path, status) && S_ISDIR(status.st_mode)) {
    // DeleteFileA refuses directories with access denied
    return Result::failure(kErrorAccessDenied, path);
  }
  errno = failure;
  tellMissingDirectory(path.str());
  return errnoFailure(path);
}

Result removeDirectory(const String& path) {
  if (rmdir(path.cStr()) == 0) return Result();
  const int failure = errno;
  struct stat status;
  if (failure == ENOTDIR && lstat(path.cStr(), &status) == 0 && !S_ISDIR(status.st_mode)) {
    return Result::failure(kErrorDirectory, path);  // RemoveDirectoryA on a file
  }
  errno = failure;
  tellMissingDirectory(path.str());
  return errnoFailure(path);
}

Result createDirectory(const String& path) {
  if (mkdir(path.cStr(), 0777) == 0) return Result();
  // CreateDirectoryA's answer for files too
  if (errno == EEXIST) return Result::failure(kErrorAlreadyExists, path);
  tellMissingDirectory(path.str());
  return errnoFailure(path);
}

Result createPrivateDirectory(const String& path) {
  if (mkdir(path.cStr(), 0700) == 0) return Result();
  if (errno == EEXIST) return Result::failure(kErrorAlreadyExists, path);
  tellMissingDirectory(path.str());
  return errnoFailure(path);
}

Result replaceFile(const String& source, const String& target) {
  if (::rename(source.cStr(), target.cStr()) == 0) return Result();
  return errnoFailure(target);
}

Result fileIdentity(const String& path, FileIdentity& identity) {
  struct stat status;
  if (::stat(path.cStr(), &status) != 0) return errnoFailure(path);
  identity.size = static_cast<uint64_t>(status.st_size);
  identity.modified = static_cast<uint64_t>(status.st_mtim.tv_sec) * 1000000000u +
                      static_cast<uint64_t>(status.st_mtim.tv_nsec);
  identity.changed = static_cast<uint64_t>(status.st_ctim.tv_sec) * 1000000000u +
                     static_cast<uint64_t>(status.st_ctim.tv_nsec);
  identity.volume = static_cast<uint64_t>(status.st_dev);
  identity.index = static_cast<uint64_t>(status.st_ino);
  return Result();
}

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 || errno == EINTR;
  }

 private:
  int fd_;
};

// Copies every byte of from to to: in the kernel where it can, through a
// buffer where it cannot.
bool copyDescriptorBytes(int from, int to) {
  for (;;) {
    const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (copied > 0) continue;
    if (copied == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    break;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(to, buffer + written, static_cast<size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      written += put;
    }
  }
}

}  // namespace

// Overwrites what is at destination with a copy of source, and gives it
// source's permission bits.
Result copyFile(const String& source, const String& destination) {
  Descriptor from(::open(source.cStr(), O_RDONLY | O_CLOEXEC));
  struct stat status;
  if (from.get() < 0 || fstat(from.get(), &status) != 0) {
    tellMissingDirectory(source.str());
    return errnoFailure(source);
  }
  if (!S_ISREG(status.st_mode)) {
    errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return errnoFailure(source);
  }
  const mode_t permissions = status.st_mode & 07777;
  Descriptor to(::open(destination.cStr(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions));
  if (to.get() < 0) {
    tellMissingDirectory(destination.str());
    return errnoFailure(destination);
  }
  if (!copyDescriptorBytes(from.get(), to.get()) || fchmod(to.get(), permissions) != 0 ||
      !to.close()) {
    return errnoFailure(destination);
  }
  return Result();
}

// rename(2) replaces a link at to and never follows it.
Result renameReplacing(const String& from, const String& to) {
  if (::rename(from.cStr(), to.cStr()) == 0) return Result();
  tellMissingDirectory(to.str());
  return errnoFailure(to);
}

Result createNewFile(const String& path) {
  int descriptor = ::open(path.cStr(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (descriptor < 0) {
    tellMissingDirectory(path.str());
    return errnoFailure(path);
  }
  ::close(descriptor);
  return Result();
}

Result probeFile(const String& path) {
  int descriptor = open(path.cStr(), O_RDONLY);
  if (descriptor < 0) {
    tellMissingDirectory(path.str());
    return errnoFailure(path);
  }
  struct stat status;
  bool directory = fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
  ::close(descriptor);
  return directory ? Result::failure(kErrorAccessDenied, path) : Result();
}

struct PosixListing {
  DIR* stream;
};

namespace {

// The next entry of the stream, as FindNextFileA gives it.
bool readEntry(PosixListing& listing, DirectoryListing::Detail detail, DirectoryEntry& entry) {
  errno = 0;
  dirent* found = readdir(listing.stream);
  if (!found) {
    if (errno == 0) errno = ENOMSG;  // the end of the listing: kErrorNoMoreFiles
    return false;
  }
  entry.name = found->d_name;
  if (detail == DirectoryListing::kNamesAndKinds && kindFromType(found->d_type, entry.attributes)) {
    entry.sizeLow = 0;
    return true;
  }
  struct stat status;
  if (fstatat(dirfd(listing.stream), found->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
    entry.attributes = attributesOf(status);
    entry.sizeLow = static_cast<uint32_t>(status.st_size);
  } else {
    entry.attributes = kAttributeNormal;  // vanished since it was listed
    entry.sizeLow = 0;
  }
  return true;
}

}  // namespace

DirectoryListing::~DirectoryListing() { close(); }

Result DirectoryListing::open(const String& pattern, DirectoryEntry& entry, Detail detail) {
  close();
  detail_ = detail;
  uint32_t injected;
  if (faults::injectedFailure(faults::Operation::kListingOpen, injected)) {
    return Result::failure(injected, pattern);
  }
  std::string directory;
  if (!patternDirectory(pattern, directory)) return errnoFailure(pattern);
  DIR* stream = opendir(directory.c_str());
  if (!stream) {
    if (errno == ENOENT) errno = ENOTDIR;  // FindFirstFileA: the path is not found
    return errnoFailure(pattern);
  }
  auto* listing = new PosixListing{stream};
  handle_ = listing;
  if (readEntry(*listing, detail_, entry)) return Result();
  int saved = errno;
  close();
  errno = saved == 0 ? ENOENT : saved;
  return errnoFailure(pattern);
}

Result DirectoryListing::next(DirectoryEntry& entry) {
  auto* listing = static_cast<PosixListing*>(handle_);
  if (!listing) return Result::failure(kErrorInvalidHandle);
  uint32_t injected;
  if (faults::injectedFailure(faults::Operation::kListingNext, injected)) {
    return Result::failure(injected);
  }
  return readEntry(*listing, detail_, entry) ? Result() : errnoFailure();
}

void DirectoryListing::close() {
  auto* listing = static_cast<PosixListing*>(handle_);
  if (!listing) return;
  closedir(listing->stream);
  delete listing;
  handle_ = nullptr;
}

String windowsDirectory() { return String(); }

String shortPathName(const String& path) {
  struct stat status;
  return lstat(path.cStr(), &status) == 0 ? path : String();
}

Result rewriteFileExclusively(const String& path,
                              const std::function<String(const String&)>& edit) {
  int descriptor = ::open(path.cStr(), O_RDWR | O_CREAT, 0666);
  if (descriptor < 0) {
    tellMissingDirectory(path.str());
    return errnoFailure(path);
  }
  std::string content;
  char buffer[4096];
  ssize_t count;
  while ((count = read(descriptor, buffer, sizeof buffer)) > 0) content.append(buffer, count);
  uint32_t error = 0;
  if (count < 0) {
    error = errnoToError(errno);
  } else {
    String updated = edit(String(content));
    const char* bytes = updated.cStr();
    size_t left = updated.length();
    off_t offset = 0;
    while (left > 0 && error == 0) {
      ssize_t written = pwrite(descriptor, bytes, left, offset);
      if (written < 0) {
        error = errnoToError(errno);
      } else {
        bytes += written;
        left -= written;
        offset += written;
      }
    }
    if (error == 0 && ftruncate(descriptor, offset) != 0) error = errnoToError(errno);
  }
  ::close(descriptor);
  return Result::failure(error, path);
}

String pathForBatchFile(const String& path) { return path; }

String batchFileBytes(const String& text) { return text; }

bool canDeleteRunningProgram() { return true; }

Result startIdleCleanup(const String&) {
  errno = ENOSYS;
  return errnoFailure();
}

}  // namespace tw::sys
