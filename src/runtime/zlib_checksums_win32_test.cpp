#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

// The Windows programs link their own versions of zlib's checksums; the
// library's inflate and deflate must still get zlib's values from them.
TEST(ZlibChecksums, CrcAndAdlerGiveZlibsValues) {
  const auto* text = reinterpret_cast<const Bytef*>("Wikipedia");
  EXPECT_EQ(crc32(0, text, 9), 0xADAAC02Eu);
  EXPECT_EQ(adler32(1, text, 9), 0x11E60398u);
  // The starting values, asked for with no bytes.
  EXPECT_EQ(crc32(0, nullptr, 0), 0u);
  EXPECT_EQ(adler32(0, nullptr, 0), 1u);
  EXPECT_EQ(adler32(1, text, 0), 1u);
}

// Adler-32's sums are reduced after every run of bytes that cannot
// overflow them: long inputs of the largest byte, split anywhere, still
// give the value of the sums taken byte by byte.
TEST(ZlibChecksums, AdlerOfLongInputsMatchesTheSumsByteByByte) {
  for (const size_t count : {size_t{5551}, size_t{5552}, size_t{5553}, size_t{100000}}) {
    const std::vector<Bytef> bytes(count, 0xFF);
    uint32_t a = 1;
    uint32_t b = 0;
    for (const Bytef byte : bytes) {
      a = (a + byte) % 65521;
      b = (b + a) % 65521;
    }
    const uLong expected = (uLong{b} << 16) | a;
    EXPECT_EQ(adler32(1, bytes.data(), static_cast<uInt>(count)), expected) << count;
    const uInt half = static_cast<uInt>(count / 3);
    const uLong first = adler32(1, bytes.data(), half);
    EXPECT_EQ(adler32(first, bytes.data() + half, static_cast<uInt>(count - half)), expected)
        << count;
  }
}

}  // namespace
