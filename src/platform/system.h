// The launcher's only door to the operating system.
//
// Every operation the launcher needs from the system is declared here as a
// free function in the launcher's own types. There are two implementations,
// src/platform/win32/ (the shipped Windows program) and src/platform/posix/
// (the Linux build); the build picks one. Nothing outside src/platform/
// includes an operating-system header.
//
// Error codes use the Win32 numbering on both platforms (see ErrorCode).
#ifndef TW_PLATFORM_SYSTEM_H_
#define TW_PLATFORM_SYSTEM_H_

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/string.h"
#include "core/string_list.h"

namespace tw::sys {

// Win32 error numbers, used by both backends.
enum ErrorCode : uint32_t {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8,
  kErrorNoMoreFiles = 18,
  kErrorSharingViolation = 32,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorBrokenPipe = 109,
  kErrorDiskFull = 112,
  kErrorInsufficientBuffer = 122,
  kErrorDirNotEmpty = 145,
  kErrorAlreadyExists = 183,
  kErrorStillActive = 259,
};

// The separator of file paths: '\\' on Windows, '/' on Linux.
extern const char kPathSeparator;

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

// The command line split by the system (CommandLineToArgvW, converted to the
// ANSI code page), program name first. False when the system cannot split it.
bool systemArguments(StringList& arguments);

// The raw 8-bit command line (GetCommandLineA); on Linux the arguments
// joined with spaces.
String rawCommandLine();

// The error code of the last failed system call of this thread.
uint32_t lastError();

// Suspends the thread for a number of milliseconds.
void sleepMilliseconds(uint32_t milliseconds);

// ---- Environment -------------------------------------------------------------

// Reads an environment variable. False when it is not set.
bool getEnvironment(const char* name, String& value);

// ---- Console -------------------------------------------------------------------

// Writes bytes to standard output (text mode: "\n" becomes CR LF on Windows).
void consoleWrite(const char* text, uint32_t length);
void consoleWrite(const char* text);
void consoleFlush();

// Reads one byte of standard input; -1 at its end.
int consoleReadByte();

// ---- Files -------------------------------------------------------------------

// Opens the file for appending in text mode, writes the bytes and closes it.
// False when the file cannot be opened or written.
bool appendToFile(const String& path, const char* text, uint32_t length);

// ---- Messages ----------------------------------------------------------------

// The system's message text for an error code (FormatMessageA / strerror),
// normally ending in a line break. False when the system has no text.
bool systemErrorText(uint32_t code, String& text);

// Fills the inserts %1 ... %99 of a format in the system's message syntax
// ("%1!s!", "%%", "%n", ...). Every insert is a zero-terminated text. False
// with the error code when the system cannot format it or the result is empty.
bool formatMessage(const char* format, std::initializer_list<const char*> inserts,
                   String& result, uint32_t& error);

// Converts 16-bit text (UTF-16) to the ANSI code page: WideCharToMultiByte
// (CP_ACP) on Windows, where characters the code page lacks become its
// default character; UTF-8 on Linux, where an unpaired surrogate becomes '?'.
String toAnsiCodePage(const std::u16string& text);

// Copies string-table entry id of the module into buffer (at most capacity - 1
// bytes, zero-terminated), in the language the system picks. Returns the
// number of bytes copied; 0 when there is no such entry.
int loadString(ModuleHandle module, uint32_t id, char* buffer, int capacity);

// ---- Child processes ---------------------------------------------------------

// ---- Files and directories ---------------------------------------------------

// ---- Temporary area and disk space -------------------------------------------

// ---- Registry and drives -----------------------------------------------------

}  // namespace tw::sys

#endif  // TW_PLATFORM_SYSTEM_H_
