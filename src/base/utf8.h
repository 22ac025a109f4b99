// UTF-8 sequences one code point at a time, for the text conversions of
// both builds and the packer's check of XML manifests, and whole texts
// between UTF-8 and UTF-16.
#ifndef TW_BASE_UTF8_H_
#define TW_BASE_UTF8_H_

#include <cstddef>
#include <string>

namespace tw {

struct Utf8Sequence {
  char32_t code;
  size_t length;  // 0: no valid sequence
};

// The code point of the UTF-8 sequence at `at` (below text.size()) and the
// sequence's length; length 0 for an invalid sequence (overlong, a
// surrogate, beyond U+10FFFF, cut short).
Utf8Sequence decodeUtf8(const std::string& text, size_t at);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void appendUtf8(std::string& out, char32_t code);

// Whether the whole text is valid UTF-8 (plain ASCII is).
bool isValidUtf8(const std::string& text);

// The UTF-16 form of UTF-8 text; an invalid sequence gives U+FFFD for its
// first byte and the conversion goes on after it.
std::u16string utf16FromUtf8(const std::string& text);

// The UTF-8 form of UTF-16 text. An unpaired surrogate gives U+FFFD and
// clears *lossless when given: such a name cannot be turned back into the
// system's own.
std::string utf8FromUtf16(const std::u16string& text, bool* lossless = nullptr);

}  // namespace tw

#endif  // TW_BASE_UTF8_H_
