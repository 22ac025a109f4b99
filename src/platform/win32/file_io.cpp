// Reading and writing files in the Win32 backend: file handles without any
// buffering of the C library, one ReadFile and one WriteFile per block.
#include "platform/faults.h"
#include "platform/file_copy.h"
#include "platform/system.h"
#include "platform/win32/errors.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

namespace {

// Asks the fault hook whether this operation is to fail now. True means result holds the failure
// and the caller returns it without making its own system call; false leaves result as it was.
bool injected(faults::Operation operation, const String& path, Result& result) {
  uint32_t error = 0;
  if (!faults::injectedFailure(operation, error)) return false;
  result = Result::failure(error, path);
  return true;
}

// SetFilePointer with both halves: the 95/98/Me family has no
// SetFilePointerEx.
Result seekTo(HANDLE file, uint64_t position, DWORD method, const String& path) {
  // The position travels in two halves: 0x100000010 goes as high 1 and low 0x10. The call also
  // writes the new upper half back into high, which is dropped here.
  LONG high = static_cast<LONG>(position >> 32);
  DWORD low = SetFilePointer(file, static_cast<LONG>(position & 0xFFFFFFFFu), &high, method);
  // 0xFFFFFFFF is also a valid lower half of a position, so that answer is a failure only when an
  // error number comes with it.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return lastFailure(path);
  return Result();
}

}  // namespace

// The common path of the open and create methods. A file this object still holds is closed first
// and that result ignored; path_ is set before anything can fail, and handle_ only after success,
// so a null handle_ means no open file.
Result File::openAs(const String& path, uint32_t mode, Content content) {
  (void)close();
  path_ = path;
  content_ = content;
  Result result;
  const auto operation =
      mode == OPEN_EXISTING ? faults::Operation::kFileOpen : faults::Operation::kFileCreate;
  if (injected(operation, path, result)) return result;
  // Only OPEN_EXISTING reads; CREATE_NEW and OPEN_ALWAYS get write access alone, so read() on such
  // a file fails.
  const DWORD access = mode == OPEN_EXISTING ? GENERIC_READ : GENERIC_WRITE;
  HANDLE opened =
      createFileAt(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, mode, FILE_ATTRIBUTE_NORMAL);
  if (opened == INVALID_HANDLE_VALUE) return lastFailure(path);
  handle_ = opened;
  return Result();
}

Result File::openForReading(const String& path) { return openAs(path, OPEN_EXISTING, kBinary); }

Result File::createExclusively(const String& path, Content content) {
  return openAs(path, CREATE_NEW, content);
}

// The folder's inherited rights serve: a user's temporary folder is
// already the user's alone.
Result File::createPrivately(const String& path, Content content) {
  return openAs(path, CREATE_NEW, content);
}

// The position moves to the end once: the launcher's appends open the
// file, write and close it again.
Result File::openForAppending(const String& path, Content content) {
  Result result = openAs(path, OPEN_ALWAYS, content);
  if (result.ok()) result = seekTo(handle_, 0, FILE_END, path);
  // A file that opened but could not be moved to its end is closed again, so no write can land on
  // its beginning.
  if (!result.ok()) (void)close();
  return result;
}

Result File::size(uint64_t& bytes) const {
  if (!handle_) return Result::failure(ERROR_INVALID_HANDLE, path_);
  Result result;
  if (injected(faults::Operation::kFileSize, path_, result)) return result;
  DWORD high = 0;
  DWORD low = GetFileSize(handle_, &high);
  // As in seekTo, a lower half of 0xFFFFFFFF may be real. With high 1 and low 5 the size is
  // 4294967301.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return lastFailure(path_);
  bytes = (static_cast<uint64_t>(high) << 32) | low;
  return Result();
}

Result File::readAt(uint64_t position, void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  if (!handle_) return Result::failure(ERROR_INVALID_HANDLE, path_);
  // Moves the file's one position, so a plain read() afterwards continues behind the bytes read
  // here.
  Result result = seekTo(handle_, position, FILE_BEGIN, path_);
  if (!result.ok()) return result;
  return read(buffer, count, done);
}

Result File::read(void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  if (!handle_) return Result::failure(ERROR_INVALID_HANDLE, path_);
  Result result;
  if (injected(faults::Operation::kFileRead, path_, result)) return result;
  char* bytes = static_cast<char*>(buffer);
  // ReadFile may give fewer bytes than asked, so the loop goes on until count is reached or a read
  // gives 0, the end of the file. Success with done below count therefore means the end; after a
  // failure done still tells how many bytes arrived.
  while (done < count) {
    DWORD got = 0;
    if (!ReadFile(handle_, bytes + done, count - done, &got, nullptr)) return lastFailure(path_);
    if (got == 0) break;
    done += got;
  }
  return Result();
}

Result File::write(const void* buffer, uint32_t count) {
  if (!handle_) return Result::failure(ERROR_INVALID_HANDLE, path_);
  Result result;
  if (injected(faults::Operation::kFileWrite, path_, result)) return result;
  if (content_ == kBinary) return writeBytes(buffer, count);
  // Text: every line feed becomes CR LF, as the C library's text mode does.
  const char* text = static_cast<const char*>(buffer);
  char block[512];
  uint32_t used = 0;
  for (uint32_t i = 0; i < count && result.ok(); ++i) {
    if (text[i] == '\n') block[used++] = '\r';
    block[used++] = text[i];
    // Each turn may add two bytes, so the block goes out once 511 are used: from 510, a line feed
    // fills it to exactly 512. The last byte of the text also sends out what is left.
    if (used >= sizeof block - 1 || i + 1 == count) {
      result = writeBytes(block, used);
      used = 0;
    }
  }
  return result;
}

Result File::writeBytes(const void* buffer, uint32_t count) {
  DWORD written = 0;
  if (!WriteFile(handle_, buffer, count, &written, nullptr)) return lastFailure(path_);
  // A write that succeeds but takes fewer bytes than given is reported as a full disk.
  return written == count ? Result() : Result::failure(ERROR_DISK_FULL, path_);
}

Result File::release() {
  if (!handle_) return Result();
  BOOL closed = CloseHandle(handle_);
  // Cleared whatever CloseHandle answered, so a second release does nothing. An injected failure
  // comes only after the real close and leaves no handle open.
  handle_ = nullptr;
  Result result;
  if (injected(faults::Operation::kFileClose, path_, result)) return result;
  return closed ? Result() : lastFailure(path_);
}

Result copyFileBytes(File& source, uint64_t position, File& target, uint32_t count, char* scratch,
                     uint32_t scratchSize, uint32_t& done) {
  done = 0;
  Result result;
  // The injected write failure is asked for before the source is read, so neither file has moved
  // when it strikes.
  if (injected(faults::Operation::kFileWrite, target.path_, result)) return result;
  return copyThroughMemory(source, position, target, count, scratch, scratchSize, done);
}

// The numbers the Microsoft C runtime gives these errors.
int standardErrorNumber(uint32_t error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return 2;  // ENOENT
    case ERROR_TOO_MANY_OPEN_FILES:
      return 24;  // EMFILE
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_CANNOT_MAKE:
      return 13;  // EACCES
    case ERROR_INVALID_HANDLE:
      return 9;  // EBADF
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return 12;  // ENOMEM
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return 28;  // ENOSPC
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return 17;  // EEXIST
    default:
      return 22;  // EINVAL, as the runtime answers what it does not map
  }
}

}  // namespace tw::sys
