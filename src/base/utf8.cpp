/*
 * Converts between UTF-8 and UTF-16 and checks UTF-8 strictly. decodeUtf8 reads one sequence and
 * is the base of both the check and the conversion to UTF-16; appendUtf8 is its counterpart for
 * the way back. The conversions do not fail on malformed input but put U+FFFD in its place.
 */
#include "base/utf8.h"

#include <cstdint>

namespace tw {

// Needs at < text.size(). Length 0 marks a malformed sequence; the code alone cannot, as a zero
// byte decodes to code 0 with length 1.
Utf8Sequence decodeUtf8(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t code = 0;
  char32_t lowest = 0;
  // C0 and C1 are left out because they could only start overlong forms of codes below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, lowest = 0x10000;
  } else {
    return {0, 0};
  }
  if (at + length > text.size()) return {0, 0};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // Refuses codes written longer than needed, such as E0 80 80 (code 0, below 0x800), as well as
  // surrogates and codes beyond the Unicode range.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {code, length};
}

// Does not check code, so callers pass no surrogates and nothing above 0x10FFFF. U+20AC becomes E2
// 82 AC.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

namespace {

const char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool isValidUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = decodeUtf8(text, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::u16string utf16FromUtf8(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    Utf8Sequence sequence = decodeUtf8(text, at);
    // Skips a single byte, so decoding picks up again at the very next one.
    if (sequence.length == 0) sequence = {kReplacement, 1};
    at += sequence.length;
    if (sequence.code < 0x10000) {
      out += static_cast<char16_t>(sequence.code);
    } else {
      // Splits the 20 bits above 0x10000 into two halves: U+1F600 leaves 0xF600, giving D83D and
      // DE00.
      out += static_cast<char16_t>(0xD800 + ((sequence.code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((sequence.code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string utf8FromUtf16(const std::u16string& text, bool* lossless) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                          (static_cast<char32_t>(text[i + 1]) - 0xDC00));
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      appendUtf8(out, kReplacement);
      // Only ever set to false, so the caller has to start with true.
      if (lossless) *lossless = false;
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace tw
