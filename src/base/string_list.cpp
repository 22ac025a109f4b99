/*
 * Cuts text at a separator byte and defines the shared empty string.
 */
#include "base/string_list.h"

namespace tw {

const String emptyString;

StringList splitAt(const String& text, char separator) {
  StringList pieces;
  uint32_t start = 0;
  // With <=, a separator at the end still yields its empty last piece: for ";" start reaches 1,
  // the length.
  while (start <= text.length()) {
    uint32_t end = text.find(separator, start);
    if (end == String::npos) end = text.length();
    pieces.append(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace tw
