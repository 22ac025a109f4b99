// Text that grows by fixed-size chunks: what is appended is never moved
// again, so a large text (a child's captured output) holds little more
// memory than its length, where one buffer that doubles holds up to twice
// its length, and three times while it moves.
#ifndef TW_BASE_CHUNKED_TEXT_H_
#define TW_BASE_CHUNKED_TEXT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/string.h"

namespace tw {

class ChunkedText {
 public:
  // Every chunk but the last holds exactly this many bytes.
  static constexpr uint32_t kChunkSize = 64 * 1024;

  // Appends count bytes, filling the last chunk before a new one begins.
  void append(const char* bytes, uint32_t count);

  uint64_t length() const { return length_; }
  bool empty() const { return length_ == 0; }

  // The chunks in order, for writing the text where it lies.
  int32_t chunkCount() const { return static_cast<int32_t>(chunks_.size()); }
  const std::string& chunk(int32_t index) const { return chunks_[static_cast<size_t>(index)]; }

  // The whole text as one String (a copy); throws LengthException when it
  // is longer than a String can be.
  String text() const;

 private:
  std::vector<std::string> chunks_;
  uint64_t length_ = 0;
};

}  // namespace tw

#endif  // TW_BASE_CHUNKED_TEXT_H_
