// Building file paths with the platform's separator ('\\' on Windows, '/'
// on Linux).
#ifndef TW_BASE_PATHS_H_
#define TW_BASE_PATHS_H_

#include "base/string.h"

namespace tw {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// directory with a separator at its end, unless it is empty or already
// ends with one.
String withTrailingSeparator(const String& directory);

// path without the separators at its end; a path of nothing but
// separators keeps its first one (the root "/" stays itself).
String withoutTrailingSeparators(const String& path);

// directory, a separator where needed, and name; an empty directory gives
// name alone (a path relative to the current directory).
String joinPath(const String& directory, const String& name);

// The directory part of path: up to, not including, its last slash or
// backslash (either can separate a launcher path); empty when it has none.
String directoryOf(const String& path);

// Whether a listed name is "." or "..".
bool isDotEntry(const String& name);

}  // namespace tw

#endif  // TW_BASE_PATHS_H_
