// Reading numbers from text the way "%ld" and "%hd" scan them: leading white
// space, an optional sign, decimal digits; whatever follows is ignored.
// And writing them in decimal and hexadecimal.
#ifndef TW_BASE_NUMBERS_H_
#define TW_BASE_NUMBERS_H_

#include <cstdint>

#include "base/string.h"

namespace tw {

// True when a number was read. A value outside the range of the result type
// is clamped to its nearest end, as strtol does.
bool parseLong(const String& text, int32_t& value);
bool parseShort(const String& text, int16_t& value);

// The number in signed decimal, as "%ld" prints it.
String decimal(int64_t number);

// The number in hexadecimal with at least width digits (at most 8; zeros
// lead), as "%0*X" prints it, or as "%0*x" with lowercase letters.
enum class HexLetters { kUpper, kLower };
String hexadecimal(uint32_t number, uint32_t width = 1, HexLetters letters = HexLetters::kUpper);

}  // namespace tw

#endif  // TW_BASE_NUMBERS_H_
