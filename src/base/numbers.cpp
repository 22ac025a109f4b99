#include "base/numbers.h"

#include <limits>
#include <string>

namespace tw {

namespace {

bool isScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Scans a decimal number clamped to [lowest, highest].
bool scanDecimal(const String& text, int64_t lowest, int64_t highest, int64_t& value) {
  uint32_t position = 0;
  while (isScanSpace(text[position])) ++position;
  bool negative = false;
  if (text[position] == '+' || text[position] == '-') {
    negative = text[position] == '-';
    ++position;
  }
  if (text[position] < '0' || text[position] > '9') return false;
  int64_t magnitude = 0;
  const int64_t limit = negative ? -lowest : highest;
  for (; text[position] >= '0' && text[position] <= '9'; ++position) {
    magnitude = magnitude * 10 + (text[position] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

bool parseLong(const String& text, int32_t& value) {
  int64_t scanned = 0;
  if (!scanDecimal(text, std::numeric_limits<int32_t>::min(),
                   std::numeric_limits<int32_t>::max(), scanned)) {
    return false;
  }
  value = static_cast<int32_t>(scanned);
  return true;
}

bool parseShort(const String& text, int16_t& value) {
  int64_t scanned = 0;
  if (!scanDecimal(text, std::numeric_limits<int16_t>::min(),
                   std::numeric_limits<int16_t>::max(), scanned)) {
    return false;
  }
  value = static_cast<int16_t>(scanned);
  return true;
}

String decimal(int64_t number) { return String(std::to_string(number)); }

String hexadecimal(uint32_t number, uint32_t width, HexLetters letters) {
  const char* digits = letters == HexLetters::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  char text[8];
  uint32_t count = 0;
  do {
    text[sizeof text - ++count] = digits[number & 0xF];
    number >>= 4;
  } while (number != 0);
  while (count < width && count < sizeof text) text[sizeof text - ++count] = '0';
  return String(text + sizeof text - count, count);
}

}  // namespace tw
