// Text at the Win32 seam. The launcher keeps its strings as bytes; on the
// NT family the backend hands them to the wide (...W) functions as UTF-16
// and takes the answers back as launcher strings, so that any name works.
// The 95/98/Me family has only the ANSI functions and keeps them.
#ifndef TW_PLATFORM_WIN32_WIDE_TEXT_H_
#define TW_PLATFORM_WIN32_WIDE_TEXT_H_

#include <cstddef>
#include <string>

#include "base/string.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

// Whether the backend calls the wide functions: on the NT family. Asked
// once, as it is a fact of the process.
bool useWideApi();

// A launcher string as UTF-16 for a wide function: read as UTF-8 when it
// is valid UTF-8, otherwise in the ANSI code page (text that an ANSI
// function or an older file gave).
std::wstring toWide(const String& text);

// Wide text from the system as a launcher string: in the ANSI code page
// when every character has its own place there (so such names read, and
// join with the texts of the ANSI calls, as they always did), otherwise in
// UTF-8, which toWide reads back. The one text that does not come back is
// ANSI text whose bytes alone also form valid UTF-8 (such as "\xC4\x80"
// for two characters of code page 1252). An unpaired surrogate becomes
// U+FFFD and clears *lossless when given.
String fromWide(const wchar_t* text, size_t length, bool* lossless = nullptr);
String fromWide(const std::wstring& text, bool* lossless = nullptr);

// The calls that take a path, with the wide function on the NT family and
// the ANSI one on the 95/98/Me family; the results are the functions' own.
HANDLE createFileAt(const String& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
DWORD attributesOf(const String& path);
BOOL setAttributesOf(const String& path, DWORD attributes);
BOOL deleteFileAt(const String& path);
BOOL removeDirectoryAt(const String& path);
BOOL createDirectoryAt(const String& path);
BOOL copyFileTo(const String& source, const String& destination);

}  // namespace tw::sys

#endif  // TW_PLATFORM_WIN32_WIDE_TEXT_H_
