// Files beside the original launcher that share its name with another
// extension (.cp1, .cp, .cp2, .sp, .ja), and how their lines are read.
#ifndef TW_LAUNCH_SIBLING_FILES_H_
#define TW_LAUNCH_SIBLING_FILES_H_

#include "base/string.h"
#include "base/string_list.h"
#include "core/run_settings.h"

namespace tw {

// The original launcher's path ("-tw:orig", else the running launcher)
// with the extension after its last separator replaced by extension; a
// path without a separator keeps its extension and gets the new one behind.
String siblingFile(const RunSettings& settings, const String& extension);

// Appends the lines of a text file as the tag reader reads them: a line
// ends at LF, CR bytes are dropped, blanks, tabs, CR and LF are trimmed at
// both ends. False when the file cannot be opened.
bool readTrimmedLines(const String& path, StringList& lines);

}  // namespace tw

#endif  // TW_LAUNCH_SIBLING_FILES_H_
