// Files, directories, listings and the deferred clean-up of the Win32
// backend.
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/faults.h"
#include "platform/system.h"
#include "platform/win32/errors.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

namespace {

// The ANSI listing's entry. Unlike the wide one it needs no conversion, so there is no name to
// pass over.
void copyEntry(const WIN32_FIND_DATAA& found, DirectoryEntry& entry) {
  entry.name = found.cFileName;
  entry.attributes = found.dwFileAttributes;
  entry.sizeLow = found.nFileSizeLow;
}

// False for a name that cannot be written exactly (an unpaired surrogate):
// such a name would lead to no file, so the listing passes over it.
bool copyEntry(const WIN32_FIND_DATAW& found, DirectoryEntry& entry) {
  bool lossless = true;
  entry.name = fromWide(found.cFileName, wcslen(found.cFileName), &lossless);
  entry.attributes = found.dwFileAttributes;
  entry.sizeLow = found.nFileSizeLow;
  return lossless;
}

// The next entry of a wide listing; the names passed over go in the
// entry's list of skipped names.
Result nextWideEntry(HANDLE handle, DirectoryEntry& entry) {
  WIN32_FIND_DATAW found;
  for (;;) {
    // The end of the listing also leaves here, as a failure with ERROR_NO_MORE_FILES, so callers
    // tell the end from an error by the number.
    if (!FindNextFileW(handle, &found)) return lastFailure();
    if (copyEntry(found, entry)) return Result();
    // The name is kept in its inexact form, good for a message but not for opening the file.
    entry.skippedNames.push_back(entry.name);
  }
}

}  // namespace

Result fileAttributes(const String& path, uint32_t& attributes) {
  uint32_t injected;
  // The injected failure is asked for first; on either failure attributes keeps its old value.
  if (faults::injectedFailure(faults::Operation::kFileAttributes, injected)) {
    return Result::failure(injected, path);
  }
  DWORD found = attributesOf(path);
  if (found == INVALID_FILE_ATTRIBUTES) return lastFailure(path);
  attributes = found;
  return Result();
}

Result setFileAttributes(const String& path, uint32_t attributes) {
  return setAttributesOf(path, attributes) ? Result() : lastFailure(path);
}

bool isDirectory(const String& path) {
  DWORD found = attributesOf(path);
  // A path that is missing or cannot be queried counts as no directory. INVALID_FILE_ATTRIBUTES
  // has every bit set, so without the first test it would pass as one.
  return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Whether the path or a directory on the way to it is a link (a reparse
// point); a drive root is not.
bool passesThroughALink(const String& path) {
  String part = path;
  // Climbs one directory per turn: "C:\a\b" is checked, then "C:\a", and "C:" ends the loop by its
  // length. A part whose attributes cannot be read counts as no link and the climb goes on; a
  // relative path ends at its first name.
  while (part.length() > 3) {
    DWORD attributes = attributesOf(part);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return true;
    }
    uint32_t separator = part.findLastOf("\\/");
    if (separator == String::npos) break;
    part.erase(separator);
  }
  return false;
}

}  // namespace

// A path without links is answered as it is written: the system's final
// name of a file may name another drive that maps the same place (a SUBST
// drive, a network share). The prefix of the final name, \\?\ or (for a
// share) \\?\UNC\ , is dropped.
Result currentDirectory(String& directory) {
  if (useWideApi()) {
    std::vector<wchar_t> wide(MAX_PATH + 1);
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
    // When the buffer is too small the call answers the size it needs, with the NUL; when it fits,
    // the length without it. So a length not below the buffer's size means asking once more with a
    // larger buffer.
    if (length >= wide.size()) {
      wide.assign(length + 1, L'\0');
      length = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
    }
    // A second answer that still does not fit, as when the directory changed between the calls, is
    // a failure rather than a cut path.
    if (length == 0 || length >= wide.size()) return lastFailure();
    directory = fromWide(wide.data(), length);
    return Result();
  }
  std::vector<char> buffer(MAX_PATH + 1);
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length >= buffer.size()) {
    buffer.assign(length + 1, '\0');
    length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0 || length >= buffer.size()) return lastFailure();
  directory = String(buffer.data(), length);
  return Result();
}

Result fullPathName(const String& path, String& full) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool unc = path.length() >= 2 && separator(path[0]) && separator(path[1]);
  const bool drive = path.length() >= 3 && path[1] == ':' && separator(path[2]);
  // A path that is already absolute comes back untouched, neither checked nor tidied: "C:\a\..\b"
  // stays as it is. "C:name" and "\name" depend on the current directory or drive and go on to the
  // system.
  if (unc || drive) {
    full = path;
    return Result();
  }
  if (useWideApi()) {
    const std::wstring widePath = toWide(path);
    std::vector<wchar_t> wide(MAX_PATH + 1);
    DWORD length =
        GetFullPathNameW(widePath.c_str(), static_cast<DWORD>(wide.size()), wide.data(), nullptr);
    // The same two-step sizing as in currentDirectory.
    if (length >= wide.size()) {
      wide.assign(length + 1, L'\0');
      length =
          GetFullPathNameW(widePath.c_str(), static_cast<DWORD>(wide.size()), wide.data(), nullptr);
    }
    if (length == 0 || length >= wide.size()) return lastFailure(path);
    full = fromWide(wide.data(), length);
    return Result();
  }
  std::vector<char> buffer(MAX_PATH + 1);
  DWORD length =
      GetFullPathNameA(path.cStr(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (length >= buffer.size()) {
    buffer.assign(length + 1, '\0');
    length =
        GetFullPathNameA(path.cStr(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  }
  if (length == 0 || length >= buffer.size()) return lastFailure(path);
  full = String(buffer.data(), length);
  return Result();
}

namespace {

// The system's final name of an open file, or empty when it has none to
// give. GetFinalPathNameByHandleW (Vista and later) is looked up at run
// time; without it links are left as they are.
String finalPathOf(HANDLE file) {
  using FinalPathName = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  // Looked up once per process: older systems lack the function.
  static const auto finalPathName = reinterpret_cast<FinalPathName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleW")));
  // Every empty answer of this function makes resolveLinks keep the path as it was given.
  if (!finalPathName) return String();
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  DWORD length = finalPathName(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  if (length >= buffer.size()) {
    buffer.assign(length + 1, L'\0');
    length = finalPathName(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  }
  if (length == 0 || length >= buffer.size()) return String();
  bool lossless = true;
  String text = fromWide(buffer.data(), length, &lossless);
  // A name that cannot be converted exactly would lead to another file or none, so it counts as no
  // name.
  return lossless ? text : String();
}

}  // namespace

Result resolveLinks(const String& path, String& resolved) {
  // A missing path fails here, before the question of links, so success means that the path
  // existed at this moment.
  if (attributesOf(path) == INVALID_FILE_ATTRIBUTES) return lastFailure(path);
  if (!passesThroughALink(path)) {
    resolved = path;
    return Result();
  }
  // Access 0 is enough to ask for the name and needs no right to read the content.
  // FILE_FLAG_BACKUP_SEMANTICS is what lets a directory be opened, and without a flag for the
  // reparse point itself the open follows the link to its target.
  HANDLE file = createFileAt(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return lastFailure(path);
  String text = finalPathOf(file);
  CloseHandle(file);
  if (text.empty()) {
    resolved = path;
    return Result();
  }
  // The longer prefix must be tested first, as it begins with the shorter one.
  // "\\?\UNC\srv\share\x" loses 8 characters and becomes "\\srv\share\x"; "\\?\C:\a" loses 4 and
  // becomes "C:\a".
  if (text.compare(0, 8, String("\\\\?\\UNC\\")) == 0) {
    text = "\\\\" + text.substr(8);
  } else if (text.compare(0, 4, String("\\\\?\\")) == 0) {
    text = text.substr(4);
  }
  resolved = text;
  return Result();
}

Result deleteFile(const String& path) { return deleteFileAt(path) ? Result() : lastFailure(path); }

Result removeDirectory(const String& path) {
  return removeDirectoryAt(path) ? Result() : lastFailure(path);
}

Result createDirectory(const String& path) {
  return createDirectoryAt(path) ? Result() : lastFailure(path);
}

// Sets no rights of its own: the directory gets the same ones as any created by createDirectory.
Result createPrivateDirectory(const String& path) { return createDirectory(path); }

Result replaceFile(const String& source, const String& target) {
  // The NT family replaces the target in one call. The other family cannot move onto an existing
  // file, so there the target is deleted first, and one that does not exist is no failure.
  if (!isWindows9xFamily()) {
    return moveFileReplacing(source, target) ? Result() : lastFailure(target);
  }
  if (!deleteFileAt(target) && GetLastError() != ERROR_FILE_NOT_FOUND) {
    return lastFailure(target);
  }
  return moveFileTo(source, target) ? Result() : lastFailure(target);
}

Result fileIdentity(const String& path, FileIdentity& identity) {
  // With access 0 and full sharing, this open does not get in the way of others that read, write
  // or delete the file.
  HANDLE file = createFileAt(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return lastFailure(path);
  BY_HANDLE_FILE_INFORMATION information;
  const BOOL read = GetFileInformationByHandle(file, &information);
  // The error number is taken before CloseHandle, which could overwrite it. If the query failed,
  // identity stays untouched.
  Result result = read ? Result() : lastFailure(path);
  CloseHandle(file);
  if (!read) return result;
  // Puts two 32-bit halves together: high 1 and low 2 give 4294967298. The widening must come
  // before the shift, which would otherwise lose the upper half.
  auto joined = [](DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; };
  identity.size = joined(information.nFileSizeHigh, information.nFileSizeLow);
  identity.modified =
      joined(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime);
  // The field called changed holds the creation time here. Volume and index together tell one file
  // from another, whatever path led to it.
  identity.changed =
      joined(information.ftCreationTime.dwHighDateTime, information.ftCreationTime.dwLowDateTime);
  identity.volume = information.dwVolumeSerialNumber;
  identity.index = joined(information.nFileIndexHigh, information.nFileIndexLow);
  return Result();
}

Result copyFile(const String& source, const String& destination) {
  return copyFileTo(source, destination) ? Result() : lastFailure(destination);
}

// A rename replaces a link at to itself, never its target. MoveFileEx
// answers ERROR_CALL_NOT_IMPLEMENTED on the 95/98/Me family, which has
// no links: there the old file is deleted and the new one moved.
Result renameReplacing(const String& from, const String& to) {
  if (moveFileReplacing(from, to)) return Result();
  // Only this number leads to the delete below. After any other failure, such as a denied access,
  // the old file must stay in place.
  if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return lastFailure(to);
  if (!deleteFileAt(to) && GetLastError() != ERROR_FILE_NOT_FOUND) return lastFailure(to);
  return moveFileTo(from, to) ? Result() : lastFailure(to);
}

Result createNewFile(const String& path) {
  // CREATE_NEW fails when the path exists, so of several callers only one succeeds. The file stays
  // behind, empty.
  HANDLE file = createFileAt(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return lastFailure(path);
  CloseHandle(file);
  return Result();
}

// Others may run, read or delete the file meanwhile: a probe that shared
// nothing made a launcher starting the same JVM at that moment fail with a
// sharing violation.
Result probeFile(const String& path) {
  // Writing is not shared, so the probe fails while another program has the file open for writing.
  HANDLE file = createFileAt(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return lastFailure(path);
  CloseHandle(file);
  return Result();
}

DirectoryListing::~DirectoryListing() { close(); }

Result DirectoryListing::open(const String& pattern, DirectoryEntry& entry, Detail detail) {
  detail_ = detail;  // a Win32 listing always has every detail
  // An object can be opened again: the search it still holds is ended first.
  close();
  uint32_t injected;
  if (faults::injectedFailure(faults::Operation::kListingOpen, injected)) {
    return Result::failure(injected, pattern);
  }
  if (useWideApi()) {
    WIN32_FIND_DATAW found;
    HANDLE handle = FindFirstFileW(toWide(pattern).c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) return lastFailure(pattern);
    // Stored before the first name is judged, so that close() ends the search even if
    // nextWideEntry finds no usable entry.
    handle_ = handle;
    entry.skippedNames.clear();
    // FindFirstFileW already delivers the first entry, so open() hands it out and next() starts
    // with the second. If its name is inexact, it is noted as skipped and the search moves on to
    // the first usable one.
    if (copyEntry(found, entry)) return Result();
    entry.skippedNames.push_back(entry.name);
    return nextWideEntry(static_cast<HANDLE>(handle_), entry);
  }
  WIN32_FIND_DATAA found;
  HANDLE handle = FindFirstFileA(pattern.cStr(), &found);
  if (handle == INVALID_HANDLE_VALUE) return lastFailure(pattern);
  handle_ = handle;
  copyEntry(found, entry);
  return Result();
}

Result DirectoryListing::next(DirectoryEntry& entry) {
  if (!handle_) return Result::failure(ERROR_INVALID_HANDLE);
  uint32_t injected;
  if (faults::injectedFailure(faults::Operation::kListingNext, injected)) {
    return Result::failure(injected);
  }
  // The list tells only the names passed over on the way to this entry, so those of the previous
  // call are dropped.
  entry.skippedNames.clear();
  if (useWideApi()) return nextWideEntry(static_cast<HANDLE>(handle_), entry);
  WIN32_FIND_DATAA found;
  if (!FindNextFileA(static_cast<HANDLE>(handle_), &found)) return lastFailure();
  copyEntry(found, entry);
  return Result();
}

void DirectoryListing::close() {
  if (!handle_) return;
  // A search handle must be ended with FindClose, not CloseHandle. Clearing it afterwards makes
  // further calls, the destructor's included, do nothing.
  FindClose(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

String windowsDirectory() {
  if (useWideApi()) {
    wchar_t wide[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(wide, MAX_PATH);
    // A length of MAX_PATH or more is the size the call would have needed, not the length of a
    // name, so the buffer holds nothing to use.
    if (length == 0 || length >= MAX_PATH) return String();
    return fromWide(wide, length);
  }
  char buffer[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryA(buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return String();
  return String(buffer, length);
}

String shortPathName(const String& path) {
  if (useWideApi()) {
    const std::wstring widePath = toWide(path);
    // Asked without a buffer, the call answers the size with the NUL; the second call answers the
    // length without it. A length that is not below needed means that the name grew in between,
    // and the answer is empty.
    DWORD needed = GetShortPathNameW(widePath.c_str(), nullptr, 0);
    if (needed == 0) return String();
    std::vector<wchar_t> wide(needed, L'\0');
    DWORD length = GetShortPathNameW(widePath.c_str(), wide.data(), needed);
    if (length == 0 || length >= needed) return String();
    return fromWide(wide.data(), length);
  }
  DWORD needed = GetShortPathNameA(path.cStr(), nullptr, 0);
  if (needed == 0) return String();
  std::vector<char> buffer(needed, '\0');
  DWORD length = GetShortPathNameA(path.cStr(), buffer.data(), needed);
  if (length == 0 || length >= needed) return String();
  return String(buffer.data(), length);
}

Result rewriteFileExclusively(const String& path,
                              const std::function<String(const String&)>& edit) {
  // Sharing nothing keeps every other opener out from the reading to the writing, so two launchers
  // cannot overwrite each other's edits. A missing file is created, and edit then gets an empty
  // text.
  HANDLE file = createFileAt(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
  if (file == INVALID_HANDLE_VALUE) return lastFailure(path);
  uint32_t error = 0;
  DWORD size = GetFileSize(file, nullptr);
  std::vector<char> content(size);
  DWORD read = 0;
  if (size == INVALID_FILE_SIZE ||
      (size > 0 && (!ReadFile(file, content.data(), size, &read, nullptr) || read != size))) {
    error = GetLastError();
    // A read that ends short without failing leaves no error number, so one is put in its place.
    if (error == 0) error = ERROR_READ_FAULT;
  } else {
    String updated = edit(String(content.data(), size));
    DWORD written = 0;
    // Reading moved the position to the end, so it goes back to the start before the write.
    // SetEndOfFile then cuts off the rest of a longer old text: 60 bytes written over 100 would
    // otherwise keep the last 40.
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !WriteFile(file, updated.cStr(), updated.length(), &written, nullptr) ||
        written != updated.length() || !SetEndOfFile(file)) {
      error = GetLastError();
    }
  }
  CloseHandle(file);
  return Result::failure(error, path);
}

namespace {

bool fitsOemCodePage(const String& text) {
  bool exact = true;
  // Only the flag matters; the converted text is dropped.
  toCodePage(text, CP_OEMCP, &exact);
  return exact;
}

}  // namespace

String pathForBatchFile(const String& path) {
  if (!useWideApi() || fitsOemCodePage(path)) return path;
  const String shortened = shortPathName(path);
  // The short name serves only if it fits the OEM code page itself. Otherwise the path stays as it
  // is, and batchFileBytes writes the whole text in UTF-8.
  return !shortened.empty() && fitsOemCodePage(shortened) ? shortened : path;
}

String batchFileBytes(const String& text) {
  if (!useWideApi()) return text;
  bool exact = true;
  const String oem = toCodePage(text, CP_OEMCP, &exact);
  // The command interpreter reads a batch file in the console's code page. The added first line
  // switches that to UTF-8 (65001) before any line with such characters is read.
  return exact ? oem : "@chcp 65001 >nul\n" + text;
}

// Windows refuses to delete the file of a running program, so its removal is left to another
// process.
bool canDeleteRunningProgram() { return false; }

Result startIdleCleanup(const String& commandLine) {
  // Suspended, the new process runs nothing until ResumeThread below, after the priorities are
  // set.
  const DWORD flags = CREATE_SUSPENDED | CREATE_NEW_CONSOLE | IDLE_PRIORITY_CLASS;
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);
  if (useWideApi()) {
    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed.
    std::wstring line = toWide(commandLine);
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    // The root as current directory keeps the new process from holding the launcher's directory,
    // which could not be removed while in use.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, L"\\",
                        &startup, &process)) {
      return lastFailure();
    }
  } else {
    // The + 1 copies the terminating NUL too, which CreateProcessA needs to find the end.
    std::vector<char> line(commandLine.cStr(), commandLine.cStr() + commandLine.length() + 1);
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, "\\",
                        &startup, &process)) {
      return lastFailure();
    }
  }
  SetThreadPriority(process.hThread, THREAD_PRIORITY_IDLE);
  // The launcher raises its own thread and process, so that it gets the processor ahead of the
  // idle clean-up. Nothing here lowers them again, so the call belongs at the end of a run.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
  // Closing a handle does not end the process. The thread's handle must stay open until
  // ResumeThread has used it.
  CloseHandle(process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  return Result();
}

}  // namespace tw::sys
