#include "runtime/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace tw {
namespace {

uint32_t crcOf(const std::string& text) {
  return crc32Update(0, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

TEST(Crc32, KnownValues) {
  const struct {
    const char* text;
    uint32_t crc;
  } cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"abc", 0x352441C2u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& c : cases) EXPECT_EQ(crcOf(c.text), c.crc) << '"' << c.text << '"';
}

// Every length around the four-byte steps, from every alignment, and
// every byte value: the same as zlib's.
TEST(Crc32, MatchesZlibForEveryLengthAndAlignment) {
  std::vector<unsigned char> bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  for (size_t start = 0; start < 4; ++start) {
    for (size_t count = 0; start + count <= bytes.size(); ++count) {
      const uLong expected = ::crc32(0, bytes.data() + start, static_cast<uInt>(count));
      ASSERT_EQ(crc32Update(0, bytes.data() + start, count), expected)
          << "start " << start << ", count " << count;
    }
  }
}

// A member is checked piece by piece as it inflates: any split gives the
// CRC of the whole.
TEST(Crc32, PiecesGiveTheCrcOfTheWhole) {
  const std::string text = "A member's bytes arrive in blocks of any size, 0123456789.";
  const uint32_t whole = crcOf(text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t split = 0; split <= text.size(); ++split) {
    const uint32_t first = crc32Update(0, bytes, split);
    EXPECT_EQ(crc32Update(first, bytes + split, text.size() - split), whole) << "split " << split;
  }
}

}  // namespace
}  // namespace tw
