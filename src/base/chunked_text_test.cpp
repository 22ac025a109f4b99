#include "base/chunked_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw {
namespace {

const uint32_t kChunk = ChunkedText::kChunkSize;

// Bytes that differ from place to place, so that a piece put in the wrong
// place or twice shows.
std::string numbered(size_t count, size_t start) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>('a' + (start + i) % 23);
  return bytes;
}

TEST(ChunkedTextTest, KeepsTheBytesInOrderInWholeChunks) {
  struct Case {
    const char* name;
    std::vector<uint32_t> appends;
    int32_t chunks;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"an empty append", {0}, 0},
      {"one byte", {1}, 1},
      {"exactly one chunk", {kChunk}, 1},
      {"one byte more", {kChunk, 1}, 2},
      {"an append across the boundary", {kChunk - 1, 2}, 2},
      {"small appends", std::vector<uint32_t>(2 * kChunk / 4096 + 1, 4096), 3},
      {"three chunks at once", {3 * kChunk}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkedText text;
    std::string expected;
    for (uint32_t count : c.appends) {
      const std::string piece = numbered(count, expected.size());
      text.append(piece.data(), count);
      expected += piece;
    }
    EXPECT_EQ(text.length(), expected.size());
    EXPECT_EQ(text.empty(), expected.empty());
    ASSERT_EQ(text.chunkCount(), c.chunks);
    std::string joined;
    for (int32_t i = 0; i < text.chunkCount(); ++i) {
      if (i + 1 < text.chunkCount()) {
        EXPECT_EQ(text.chunk(i).size(), kChunk) << i;
      }
      EXPECT_LE(text.chunk(i).capacity(), kChunk + 64) << "a chunk grew past its size: " << i;
      joined += text.chunk(i);
    }
    EXPECT_TRUE(joined == expected);
    EXPECT_TRUE(text.text().str() == expected);
  }
}

}  // namespace
}  // namespace tw
