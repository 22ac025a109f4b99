// Conversion between 16-bit text and the POSIX build's code page, UTF-8.
#include "base/utf8.h"
#include "platform/system.h"

namespace tw::sys {

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool fromAnsiCodePage(const String& text, std::u16string& wide) {
  std::u16string out;
  for (size_t at = 0; at < text.str().size();) {
    const auto [code, length] = decodeUtf8(text.str(), at);
    if (length == 0) return false;
    at += length;
    if (code < 0x10000) {
      out += static_cast<char16_t>(code);
    } else {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  wide = std::move(out);
  return true;
}

String toAnsiCodePage(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      uint32_t code = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                      (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
      appendUtf8(out, code);
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      out += '?';
    } else {
      appendUtf8(out, unit);
    }
  }
  return String(out);
}

String textFromUtf16(const std::u16string& text) { return toAnsiCodePage(text); }

std::u16string utf16FromText(const String& text) { return utf16FromUtf8(text.str()); }

String textFromFile(const String& bytes) { return bytes; }

String textFromFile(const String& piece, bool) { return piece; }

}  // namespace tw::sys
