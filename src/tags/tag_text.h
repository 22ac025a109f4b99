// Text helpers of the tag format, shared with the instructions language and
// the readers of plain line files: blank trimming and the quoted string.
#ifndef TW_TAGS_TAG_TEXT_H_
#define TW_TAGS_TAG_TEXT_H_

#include <cstdint>

#include "base/string.h"

namespace tw {

// The blanks that lines are trimmed of: space, tab, CR and LF.
inline constexpr const char* kLineBlanks = " \t\r\n";

// text without spaces, tabs, CR and LF at either end.
String trimBlanks(const String& text);

// Reads a quoted string of line; position is just after the opening quote
// and moves behind the closing one. Two double quotes in a row stand for one.
// Throws LauncherException "Expected double quote to end argument near N",
// N being where the last search for the closing quote began, or -1 when the
// line ends with a doubled quote.
String readQuotedString(const String& line, uint32_t& position);

}  // namespace tw

#endif  // TW_TAGS_TAG_TEXT_H_
