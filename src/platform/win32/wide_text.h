// Text at the Win32 seam. On the NT family the launcher's strings are
// UTF-8: the backend hands them to the wide (...W) functions as UTF-16 and
// takes the answers back in UTF-8, so that any name works. The 95/98/Me
// family has only the ANSI functions, and its strings stay in the ANSI
// code page.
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

// A launcher string as UTF-16 for a wide function. On the NT family it is
// read as UTF-8 when it is valid UTF-8, otherwise in the ANSI code page (a
// text that came in bytes from elsewhere); on the 95/98/Me family in the
// ANSI code page.
std::wstring toWide(const String& text);

// Wide text from the system as a launcher string: UTF-8 on the NT family,
// the ANSI code page on the 95/98/Me family. An unpaired surrogate becomes
// U+FFFD and clears *lossless when given: such a name cannot be turned
// back into the system's own.
String fromWide(const wchar_t* text, size_t length, bool* lossless = nullptr);
String fromWide(const std::wstring& text, bool* lossless = nullptr);

// Bytes in a code page (such as a console's) as a launcher string: text
// that is valid UTF-8 stays as it is unless keepUtf8 is false, other text
// is read in the code page and given in UTF-8 on the NT family (a byte the
// code page does not define as the system maps it). On the 95/98/Me family
// the bytes stay as they are.
String fromCodePage(const String& bytes, UINT codePage, bool keepUtf8 = true);

// A launcher string in a code page, for a console or a file that another
// program reads in it; on the 95/98/Me family, and for text that is not
// valid UTF-8, the bytes as they are. *exact, when given, is cleared when
// a character has no place in the code page.
String toCodePage(const String& text, UINT codePage, bool* exact = nullptr);

// The calls that take a path, with the wide function on the NT family and
// the ANSI one on the 95/98/Me family; the results are the functions' own.
HANDLE createFileAt(const String& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
DWORD attributesOf(const String& path);
BOOL setAttributesOf(const String& path, DWORD attributes);
BOOL deleteFileAt(const String& path);
BOOL removeDirectoryAt(const String& path);
BOOL createDirectoryAt(const String& path);
BOOL copyFileTo(const String& source, const String& destination);
BOOL moveFileReplacing(const String& source, const String& destination);
BOOL moveFileTo(const String& source, const String& destination);

}  // namespace tw::sys

#endif  // TW_PLATFORM_WIN32_WIDE_TEXT_H_
