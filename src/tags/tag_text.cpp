/*
 * Trims blanks from both ends of a text and reads quoted strings out of a line, advancing the
 * caller's position so that reading can go on behind the closing quote.
 */
#include "tags/tag_text.h"

#include <string>

#include "base/exceptions.h"

namespace tw {

namespace {

// Signed and 64 bits wide, to hold any uint32_t position as well as -1.
[[noreturn]] void throwUnterminated(int64_t position) {
  throw LauncherException(String("Expected double quote to end argument near ") +
                          String(std::to_string(position)));
}

}  // namespace

String trimBlanks(const String& text) {
  const uint32_t first = text.findFirstNotOf(kLineBlanks);
  if (first == String::npos) return String();
  const uint32_t last = text.findLastNotOf(kLineBlanks);
  return text.substr(first, last - first + 1);
}

String readQuotedString(const String& line, uint32_t& position) {
  String collected;
  for (;;) {
    const uint32_t quote = line.find('"', position);
    if (quote == String::npos) throwUnterminated(position);
    const bool closing = quote + 1 >= line.length() || line[quote + 1] != '"';
    if (closing) {
      collected.append(line, position, quote - position);
      position = quote + 1;
      return collected;
    }
    // A doubled quote that ends the line leaves the string open.
    if (quote + 2 >= line.length()) throwUnterminated(-1);
    // Copies the first quote of the pair and skips the second: with quotes at 2 and 3, the copy
    // ends at 2 and the search resumes at 4.
    collected.append(line, position, quote + 1 - position);
    position = quote + 2;
  }
}

}  // namespace tw
