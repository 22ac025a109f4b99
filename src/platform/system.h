// The launcher's only door to the operating system.
//
// Every operation the launcher needs from the system is declared here as a
// free function in the launcher's own types. There are two implementations,
// src/platform/win32/ (the shipped Windows program) and src/platform/posix/
// (the Linux build); the build picks one. Nothing outside src/platform/
// includes an operating-system header.
//
// Every operation that can fail returns a Result (platform/result.h): success
// or the Win32-numbered error it failed with, on both platforms, and the
// path it concerns where it concerns one file.
#ifndef TW_PLATFORM_SYSTEM_H_
#define TW_PLATFORM_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/string.h"
#include "base/string_list.h"
#include "platform/result.h"

namespace tw::sys {

// The separator of file paths: '\\' on Windows, '/' on Linux.
using ::tw::kPathSeparator;

// ---- Process and system ----------------------------------------------------

// Records the arguments the C runtime gave to main. The POSIX backend splits
// nothing itself: these are the system's arguments there.
void initProcess(int argc, char** argv);

// The launcher's own module handle (null on Linux); string-table loads use it.
using ModuleHandle = void*;
ModuleHandle ownModule();

// Full path of the running executable, or empty when the system cannot say.
String moduleFileName();

// True on the Windows 95/98/Me family (platform id 1). Always false on Linux.
bool isWindows9xFamily();

// The command line split by the rules of CommandLineToArgvW (on Windows the
// 16-bit line, each argument then a launcher string), program
// name first; an empty line gives the program's path. Fails when the system
// has no command line.
Result systemArguments(StringList& arguments);

// The raw 8-bit command line (GetCommandLineA); on Linux the arguments
// joined with spaces.
String rawCommandLine();

// Suspends the thread for a number of milliseconds.
void sleepMilliseconds(uint32_t milliseconds);

// ---- Environment -------------------------------------------------------------

// Reads an environment variable. False when it is not set.
bool getEnvironment(const char* name, String& value);

// Sets an environment variable of the launcher, which the children it
// starts afterwards inherit; an empty value is a set, empty variable.
// Fails when the system refuses the name (empty, or holding "=").
Result setEnvironment(const char* name, const String& value);

// Removes an environment variable; removing one that is not set succeeds.
Result removeEnvironment(const char* name);

// ---- Console -------------------------------------------------------------------

// Writes launcher text to standard output ("\n" becomes CR LF on Windows).
// On the Windows NT family a console gets it as UTF-16 (WriteConsoleW);
// redirected output is in the console's output code page, or the ANSI one
// when the launcher has no console; a text that the code page cannot hold
// whole goes out in UTF-8, and one that is not valid UTF-8 as it is.
void consoleWrite(const char* text, uint32_t length);
void consoleWrite(const char* text);
void consoleFlush();
// Writes to standard error in the same way, after what standard output
// holds.
void consoleWriteError(const char* text, uint32_t length);

// Reads one byte of standard input as launcher text; -1 at its end. On the
// Windows NT family a console is read as UTF-16 (ReadConsoleW) and
// redirected input a line at a time in the console's input code page (the
// ANSI one without a console), each given in UTF-8.
int consoleReadByte();

// ---- Files -------------------------------------------------------------------

// Makes a file that was written as data runnable as a program: on Linux the
// execute bits that the read bits allow; on Windows nothing to do. Fails
// when the mode cannot be changed.
Result markExecutable(const String& path);

// ---- Messages ----------------------------------------------------------------

// The system's message text for an error code (FormatMessage / strerror),
// normally ending in a line break. Fails when the system has no text.
Result systemErrorText(uint32_t code, String& text);

// Fills the inserts %1 ... %99 of a format in the system's message syntax
// ("%1!s!", "%%", "%n", ...). Every insert is a zero-terminated text. Fails
// when the system cannot format it or the result is empty.
Result formatMessage(const char* format, std::initializer_list<const char*> inserts,
                     String& result);

// Converts 16-bit text (UTF-16) to the ANSI code page: WideCharToMultiByte
// (CP_ACP) on Windows, where characters the code page lacks become its
// default character; UTF-8 on Linux, where an unpaired surrogate becomes '?'.
String toAnsiCodePage(const std::u16string& text);
// The reverse: text in the ANSI code page (UTF-8 on Linux) as UTF-16. False,
// leaving wide unchanged, when the text is not valid in the code page.
bool fromAnsiCodePage(const String& text, std::u16string& wide);

// The launcher's own strings: UTF-8 on Linux and on the Windows NT family,
// the ANSI code page on the 95/98/Me family. textFromUtf16 gives 16-bit
// text in them (an unpaired surrogate becomes U+FFFD on Windows NT, '?'
// elsewhere); utf16FromText reads
// them back, taking text that is not valid UTF-8 in the ANSI code page on
// Windows.
String textFromUtf16(const std::u16string& text);
std::u16string utf16FromText(const String& text);

// Text of a file the launcher reads (a tag file, a sibling file) as a
// launcher string. On the Windows NT family a file that is valid UTF-8 is
// UTF-8 and any other is read in the ANSI code page; elsewhere the bytes
// stay as they are. The first form takes a whole file; the second a piece
// of one, with whether the whole file is valid UTF-8.
String textFromFile(const String& bytes);
String textFromFile(const String& piece, bool fileIsUtf8);

// Copies string-table entry id of the module into buffer (at most capacity - 1
// bytes, zero-terminated), in the language the system picks, as a launcher
// string. Returns the
// number of bytes copied; 0 when there is no such entry.
int loadString(ModuleHandle module, uint32_t id, char* buffer, int capacity);

// ---- Child processes ---------------------------------------------------------
//
// The launcher always describes a child by a Windows-style command line.
// The POSIX backend splits it by the Windows rules (splitCommandLine in
// platform/command_line.h) and starts it with posix_spawn.

// A system object that must be closed: a process, a thread or a pipe end.
// Null when unset. On POSIX a process handle owns the child's exit status.
using Handle = void*;

// Closes a handle; null is ignored. On POSIX a child that is still running
// when its last handle closes runs on and is reaped later.
void closeHandle(Handle handle);

// Creation flags (the Win32 values). On POSIX kDetachedProcess gives the
// child /dev/null for every standard stream the caller does not redirect,
// and kCreateNewConsole has nothing to create.
constexpr uint32_t kDetachedProcess = 0x00000008u;
constexpr uint32_t kCreateNewConsole = 0x00000010u;
constexpr uint32_t kCreateNoWindow = 0x08000000u;

// Creates an anonymous pipe of the default size whose write end a child can
// inherit. On POSIX the read end is non-blocking and never inherited.
Result createPipe(Handle& readEnd, Handle& writeEnd);

struct ChildStartup {
  String commandLine;       // program and arguments; empty gives an error
  String workingDirectory;  // empty: the launcher's current directory
  uint32_t creationFlags = 0;
  // Both set: the child writes its standard output and error there, reads
  // the launcher's standard input, and inherits handles. Both null: no
  // redirection and nothing inherited.
  Handle standardOutput = nullptr;
  Handle standardError = nullptr;
};

// Starts a child with the launcher's environment. On success process and
// thread are set (the thread stays null on POSIX).
Result startChild(const ChildStartup& startup, Handle& process, Handle& thread);

// How a command line measures against what the system takes when it starts
// a program. Windows: CreateProcess takes 32,767 characters with the
// terminating zero, so 32,766 of text (UTF-16 units on the NT family,
// bytes on the 95/98/Me family). Linux: the line is split by the Windows
// rules, as startChild splits it; one argument may have at most 131,071
// bytes (MAX_ARG_STRLEN less its zero), and the arguments and the
// launcher's environment together, with their zeros and pointers, at most
// the system's ARG_MAX (a page's worth kept back for the program's path).
struct CommandLineSize {
  enum Measure {
    kCommandLine,      // length is the command line's
    kOneArgument,      // length is the longest argument's
    kWithEnvironment,  // length counts the arguments and the environment
  };
  Measure measure = kCommandLine;
  uint64_t length = 0;
  uint64_t limit = 0;
  bool fits() const { return length <= limit; }
};
CommandLineSize measureCommandLine(const String& commandLine);

constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// Waits up to timeout milliseconds (0 only asks) for the child to end;
// ended tells whether it has. A wait without a time limit also ends, with
// ended false, once an interrupt is pending (platform/interrupt.h).
Result waitForChild(Handle process, uint32_t timeoutMilliseconds, bool& ended);

// The child's exit code, or kErrorStillActive while it runs (which an ended
// child may also have returned: ask waitForChild to tell them apart). On
// POSIX a child killed by signal N has exit code 128 + N.
Result childExitCode(Handle process, uint32_t& code);

// How many bytes can be read from a pipe without blocking. kErrorBrokenPipe
// once the pipe is empty and every write end is closed.
Result pipeBytesWaiting(Handle readEnd, uint32_t& count);

// Reads at most capacity bytes from a pipe; call it when bytes are waiting
// (Win32 blocks otherwise, POSIX answers count 0). kErrorBrokenPipe once
// the pipe is empty and closed.
Result readPipe(Handle readEnd, char* buffer, uint32_t capacity, uint32_t& count);

// The idle pause of a capture loop: waits up to the given time and ends as
// soon as the child process has ended or an interrupt is pending. The
// POSIX backend also wakes when either pipe can be read or breaks; once
// both have broken it waits for the child alone.
void pauseForChildOutput(Handle process, Handle outputReadEnd, Handle errorReadEnd,
                         uint32_t milliseconds);

// ---- Files and directories ---------------------------------------------------

// File attribute bits, as GetFileAttributesA reports them. On Linux a
// symbolic link reads as a reparse point that is never a directory, so that
// nothing walks through it.
enum FileAttribute : uint32_t {
  kAttributeReadOnly = 0x1,
  kAttributeDirectory = 0x10,
  kAttributeNormal = 0x80,
  kAttributeReparsePoint = 0x400,
};

// The attributes of a path, without following a link at its end on Linux.
// Fails when the path does not exist or cannot be read.
Result fileAttributes(const String& path, uint32_t& attributes);
Result setFileAttributes(const String& path, uint32_t attributes);

// True when path names an existing directory, following links on Linux.
bool isDirectory(const String& path);

// The path with every symbolic link in it resolved, for a path that
// exists: realpath on Linux; on Windows GetFinalPathNameByHandleA for a
// path that passes through a link (a path without links, and any path on
// systems before Vista, is answered unchanged). Fails when the path does
// not exist or a link in it is broken.
Result resolveLinks(const String& path, String& resolved);

// The current directory (GetCurrentDirectoryA, getcwd). Fails when it
// cannot be read.
Result currentDirectory(String& directory);

// path made absolute from the current directory: GetFullPathNameA for a
// path without a drive and root ("jdk", "\jdk", "C:jdk"), on Linux the
// current directory and path joined. An absolute path is kept as it is.
// Fails when the current directory cannot be read.
Result fullPathName(const String& path, String& full);

// DeleteFileA, RemoveDirectoryA (empty directories only), CreateDirectoryA
// with default security, CopyFileA overwriting the destination.
//
// Failures of the file operations answer as Win32 does on both platforms:
// kErrorFileNotFound for a missing file, kErrorPathNotFound when the
// directory on the way to it is missing (or is a file), kErrorAccessDenied
// for deleteFile on a directory, kErrorDirNotEmpty and kErrorDirectory
// (a file) for removeDirectory, kErrorAlreadyExists for createDirectory
// where anything of that name exists.
Result deleteFile(const String& path);
Result removeDirectory(const String& path);
Result createDirectory(const String& path);
Result copyFile(const String& source, const String& destination);

// Creates a new empty file; fails with kErrorFileExists when there is one.
Result createNewFile(const String& path);

// A directory only its owner may enter: mode 0700 on Linux; on Windows
// CreateDirectoryA with the default security, which below the user's own
// profile is the user's alone. Fails as createDirectory does.
Result createPrivateDirectory(const String& path);

// Renames source to target in the same directory, replacing a file of that
// name in one step, so that a reader sees the old file or the new one and
// never a part of either (rename; MoveFileEx with REPLACE_EXISTING, and
// on the 95/98/Me family, which lacks it, a delete and a move). A link at
// target is replaced, not followed.
Result replaceFile(const String& source, const String& target);

// What tells one file from another and from itself after a change: its
// size, modification time and change time (on Windows the creation time,
// as the system keeps no change time), in the system's own units, and the
// device and inode (the volume serial number and file index).
struct FileIdentity {
  uint64_t size = 0;
  uint64_t modified = 0;
  uint64_t changed = 0;
  uint64_t volume = 0;
  uint64_t index = 0;
};

// The identity of the file path names, following links. Fails when it
// does not exist or cannot be examined.
Result fileIdentity(const String& path, FileIdentity& identity);

// Opens a file for reading, as a test that it is there, and closes it again
// (a directory fails with kErrorAccessDenied on both platforms). Others may
// run, read or delete it meanwhile; one that another program holds without
// sharing fails with kErrorSharingViolation on Windows.
Result probeFile(const String& path);

// One entry of a directory listing.
struct DirectoryEntry {
  String name;
  uint32_t attributes = 0;
  uint32_t sizeLow = 0;  // low 32 bits of the file size
  // The names the listing passed over on its way to this entry (or to its
  // end) because they cannot be written back to the system (on Windows a
  // name with an unpaired surrogate), with U+FFFD in their place; a search
  // that lists names logs them.
  std::vector<String> skippedNames;
};

// A directory listing (FindFirstFile / FindNextFile). The pattern is a
// directory followed by "*" or "*.*", both meaning every entry; "." and ".."
// are listed as the system lists them. Entries come in the system's order,
// unsorted, and in the same order each time an unchanged directory is
// listed. A missing directory fails the open with kErrorPathNotFound.
class DirectoryListing {
 public:
  DirectoryListing() = default;
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // What each entry reports. Names and kinds: the name, and of the
  // attributes only whether it is a directory or a link; cheaper where the
  // system must be asked for the rest one entry at a time (Linux).
  enum Detail { kFullDetail, kNamesAndKinds };

  // Starts the listing and reads its first entry. Fails when the directory
  // cannot be listed.
  Result open(const String& pattern, DirectoryEntry& entry, Detail detail = kFullDetail);
  // The next entry. Fails at the end (kErrorNoMoreFiles) or when reading
  // fails (any other error).
  Result next(DirectoryEntry& entry);
  void close();

 private:
  void* handle_ = nullptr;
  Detail detail_ = kFullDetail;
};

// The system's Windows directory (GetWindowsDirectory); empty on Linux.
String windowsDirectory();

// The short (8.3) form of an existing path (GetShortPathName); empty when
// the path does not exist. Linux has no short names: the path itself.
String shortPathName(const String& path);

// An open file, closed when the object ends: the one way the launcher and
// its tools open files. Every failure of every call can be made to happen
// in a test (platform/faults.h).
class File {
 public:
  // How the bytes written reach the file. Text: each "\n" becomes CR LF
  // on Windows, as the C library's text mode writes it; the same bytes on
  // Linux.
  enum Content { kBinary, kText };

  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file for reading (others may read it too).
  Result openForReading(const String& path);
  // Creates a new file for writing. Fails with kErrorFileExists when
  // anything of that name exists, a symbolic link included, which is never
  // followed (O_CREAT | O_EXCL | O_NOFOLLOW, CREATE_NEW).
  Result createExclusively(const String& path, Content content = kBinary);
  // Creates a new file as createExclusively does, for its owner alone: on
  // Linux readable and writable by the owner only (0600), whatever the
  // umask; on Windows with the rights the folder passes on, as
  // createExclusively.
  Result createPrivately(const String& path, Content content = kBinary);
  // Creates the file anew. The bytes go to a fresh name beside path
  // (createBeside), and close() renames that over path, so that what is
  // at path (a file, or a symbolic link itself, never what the link leads
  // to) is replaced by the whole new file in one step; discard() leaves
  // path as it was. A read-only file or a directory at path is refused
  // (kErrorAccessDenied) before anything is created. Failures name path.
  Result replace(const String& path, Content content = kBinary);
  // Creates a new file for writing in the directory of path, under a fresh
  // name made of path, a dot, eight hex digits and ".part", created
  // exclusively (another name is tried when one is taken); freshName is
  // that name.
  Result createBeside(const String& path, String& freshName, Content content = kBinary);
  // Opens the file for writing at its end, creating it when it is missing.
  Result openForAppending(const String& path, Content content = kBinary);
  bool isOpen() const { return handle_ != nullptr; }

  Result size(uint64_t& bytes) const;
  // Reads up to count bytes from position on; done is below count only at
  // the end of the file.
  Result readAt(uint64_t position, void* buffer, uint32_t count, uint32_t& done);
  // Reads up to count bytes after those read before; done is below count
  // only at the end of the file.
  Result read(void* buffer, uint32_t count, uint32_t& done);
  // Writes all count bytes after those written before; a short write (a
  // full disk) is an error.
  Result write(const void* buffer, uint32_t count);
  Result write(const String& text) { return write(text.cStr(), text.length()); }
  // Closes the file; the error of a write that only closing reports. A
  // file opened by replace then takes the place of its path; when that
  // fails, the fresh name is removed.
  Result close();
  // Closes the file; a file opened by replace replaces nothing, and its
  // fresh name is removed.
  void discard();

 private:
  friend Result copyFileBytes(File&, uint64_t, File&, uint32_t, char*, uint32_t, uint32_t&);
  // Opens path in the backend's own mode (open flags, or a CreateFileA
  // disposition), asking the fault hooks first.
  Result openAs(const String& path, uint32_t mode, Content content);
  Result writeBytes(const void* buffer, uint32_t count);
  // Closes the handle alone (each backend's own part of close).
  Result release();
  void* handle_ = nullptr;
  Content content_ = kBinary;
  String path_;     // named in the results of failures
  String pending_;  // the fresh name that close renames over path_
};

// Renames the file from to the name to in the same directory, replacing
// what is there: a file, or a symbolic link itself, never its target
// (rename, MoveFileExA with MOVEFILE_REPLACE_EXISTING; on the 95/98/Me
// family, which lacks it, the old file is deleted first). Failures name to.
Result renameReplacing(const String& from, const String& to);

// Opens the file for appending in text mode, creating it when it is missing,
// writes the bytes and closes it.
Result appendToFile(const String& path, const char* text, uint32_t length);

// Copies up to count bytes of source from position on to target, after
// what was written to it before, by the fastest means the system offers
// (natively copy_file_range where the pages of the two files line up and
// one read and one write otherwise; one ReadFile and one WriteFile on
// Windows).
// scratch (scratchSize bytes, at least one) carries the bytes that must
// pass through memory, as many pieces as count needs; a kernel copy moves
// count bytes at once, so that count can be far larger than scratch. done
// is below count only at the end of source.
Result copyFileBytes(File& source, uint64_t position, File& target, uint32_t count, char* scratch,
                     uint32_t scratchSize, uint32_t& done);

// The C library's error number (errno) for an error code, for the messages
// that report a failed file write by that number: a full disk is 28, a
// missing directory 2, on both platforms.
int standardErrorNumber(uint32_t error);

// Opens path for reading and writing without sharing, creating it when it
// is missing, replaces its content with edit (old content) and cuts it to
// the new length.
Result rewriteFileExclusively(const String& path, const std::function<String(const String&)>& edit);

// True where a running program may delete its own file (Linux); on Windows
// the file stays locked until the process has ended.
bool canDeleteRunningProgram();

// A path as a batch file can hold it, as cmd reads batch files in the
// console's (OEM) code page: on the Windows NT family the path itself where
// every character has a place there, otherwise its short (8.3) form where
// that one fits, otherwise the path itself. Elsewhere the path itself.
String pathForBatchFile(const String& path);

// The bytes of a batch file of this text: on the Windows NT family in the
// OEM code page where every character has a place there, otherwise UTF-8
// behind a first line that switches cmd to it (chcp 65001). Elsewhere the
// text itself.
String batchFileBytes(const String& text);

// Starts a command line (a batch file) hidden in a new console, suspended at
// idle priority; raises the launcher's process to high and its thread to
// time-critical priority, lowers the new thread to idle and resumes it, so
// that the launcher normally ends first. Fails when it cannot be started
// (always on Linux).
Result startIdleCleanup(const String& commandLine);

// ---- Temporary area and disk space -------------------------------------------

// The system's temporary directory, ending in a separator (GetTempPathA; on
// Linux TMPDIR or /tmp). Fails when the system has none.
Result tempPath(String& path);

// A new empty file named prefix + up to four hex digits + ".TMP", created
// exclusively in directory as GetTempFileNameA names it: a name that exists
// as anything, a folder or a link included, is passed over, never handed
// out. On Linux the file is readable and writable by its owner alone
// (0600), whatever the umask. Fails when no name can be made (with
// kErrorFileExists when every one is taken); with kErrorDirectory when
// directory does not exist.
Result tempFileName(const String& directory, const char* prefix, String& name);

// The same for a new empty directory of such a name, made in one step
// (mkdir, CreateDirectoryA): nothing of that name is ever taken over. On
// Linux only its owner may enter, list or change it (0700), whatever the
// umask; on Windows it has the rights it inherits from directory.
Result makeTempDirectory(const String& directory, const char* prefix, String& name);

struct DiskSpace {
  uint32_t sectorsPerCluster = 0;
  uint32_t bytesPerSector = 0;
  uint32_t freeClusters = 0;
  uint32_t totalClusters = 0;
};

// GetDiskFreeSpaceA for a drive root such as "C:\"; an empty root means the
// current drive. On Linux the root may be any path: the file system of its
// nearest existing directory answers.
Result diskFreeSpace(const String& root, DiskSpace& space);

// ---- Folders shared between launchers --------------------------------------

// Renames the directory from to the name to in the same directory, in one
// step, never replacing anything: fails with kErrorAlreadyExists when
// something named to exists (renameat2 with RENAME_NOREPLACE, where the
// file system lacks it a rename, which refuses a folder that is not empty;
// MoveFile on Windows).
Result moveDirectory(const String& from, const String& to);

// The time now, in whole seconds since 1970-01-01 UTC.
uint64_t currentTimeSeconds();

// A lock on a file that guards a folder: the launchers that use the folder
// hold it shared, one that would remove the folder must hold it alone. The
// lock ends with the object (or the process). The file is created (private
// to its owner) when it is missing; a link there is refused.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock shared. Fails with kErrorSharingViolation while one
  // holds it alone.
  Result holdShared(const String& path);
  // Takes the lock alone, without waiting. Fails with
  // kErrorSharingViolation while anyone else holds it.
  Result holdAlone(const String& path);
  bool held() const { return handle_ != nullptr; }
  void release();

 private:
  void* handle_ = nullptr;
};

// ---- Registry and drives -----------------------------------------------------

// The registry roots that the launcher reads below.
enum class RegistryRoot {
  kLocalMachine,
  kCurrentUser,
  kUsers,
  kClassesRoot,
  kCurrentConfig,
};

// Which of the two registry views of 64-bit Windows a key is opened in.
// A 32-bit program sees the 32-bit view of HKEY_LOCAL_MACHINE\SOFTWARE by
// default; KEY_WOW64_64KEY and KEY_WOW64_32KEY choose one. The default
// asks for neither flag, which is all that systems without views know.
enum class RegistryView {
  kDefault,
  k64Bit,
  k32Bit,
};

// Whether the launcher is a 32-bit program running on 64-bit Windows
// (IsWow64Process, where the system has it). Always false on Linux.
bool runsUnderWow64();

// A registry key opened for reading (RegOpenKeyExA), closed when the
// object ends. Linux has no registry: every open fails with
// kErrorFileNotFound.
class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens path below root (an empty path opens the root itself) in the
  // given view.
  Result open(RegistryRoot root, const String& path, RegistryView view = RegistryView::kDefault);
  // The data of a value up to its first NUL byte (RegQueryValueExA); an
  // empty name is the key's default value.
  Result readText(const String& valueName, String& text);
  // The name of subkey number index (RegEnumKeyExA), in the system's
  // order. Fails with kErrorNoMoreItems past the last one.
  Result subkeyName(uint32_t index, String& name);
  void close();

 private:
  [[maybe_unused]] void* handle_ = nullptr;  // unused on Linux
};

// Appends the root of every fixed drive to roots, in the order the system
// lists the drives, each as its letter and a colon ("C:"). On Linux the
// one empty root, so that root + separator + path is absolute and a scan
// of root + separator walks "/"; when the environment variable
// TW_DRIVE_ROOTS lists directories separated by ':', those directories
// are the roots instead, in that order (empty entries are passed over and
// trailing separators dropped). Fails when the system lists no drive at
// all.
Result fixedDriveRoots(StringList& roots);

// Whether the disk scan leaves a directory (a path ending in a separator)
// unlisted. On Windows: a junction or directory link (a reparse point),
// which may lead in circles or off the drive. On Linux: /proc/, /sys/ and
// /dev/, whose entries are not files on a disk, and the temporary folders
// /tmp/ and /var/tmp/, where anyone may put files.
bool excludedFromDiskScan(const String& directory);

}  // namespace tw::sys

#endif  // TW_PLATFORM_SYSTEM_H_
