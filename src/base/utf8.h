// UTF-8 sequences one code point at a time, for the text conversions of
// the POSIX build and the packer's check of XML manifests.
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

}  // namespace tw

#endif  // TW_BASE_UTF8_H_
