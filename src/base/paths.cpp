/*
 * Joins and splits paths purely as text, without asking the file system; joinPath relies on
 * withTrailingSeparator for its separator.
 */
#include "base/paths.h"

namespace tw {

String withTrailingSeparator(const String& directory) {
  if (directory.empty() || directory[directory.length() - 1] == kPathSeparator) {
    return directory;
  }
  return directory + String(1, kPathSeparator);
}

String withoutTrailingSeparators(const String& path) {
  // The bound end > 1 also ends the loop for an empty path, before end - 1 could wrap round.
  uint32_t end = path.length();
  while (end > 1 && path[end - 1] == kPathSeparator) --end;
  return path.substr(0, end);
}

String joinPath(const String& directory, const String& name) {
  return withTrailingSeparator(directory) + name;
}

String directoryOf(const String& path) {
  uint32_t separator = path.findLastOf("/\\");
  return separator == String::npos ? String() : path.substr(0, separator);
}

bool isDotEntry(const String& name) { return name == "." || name == ".."; }

}  // namespace tw
