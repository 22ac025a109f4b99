#include "base/chunked_text.h"

#include <algorithm>
#include <utility>

namespace tw {

void ChunkedText::append(const char* bytes, uint32_t count) {
  while (count > 0) {
    if (chunks_.empty() || chunks_.back().size() == kChunkSize) {
      chunks_.emplace_back();
      chunks_.back().reserve(kChunkSize);
    }
    std::string& last = chunks_.back();
    const auto room = static_cast<uint32_t>(kChunkSize - last.size());
    const uint32_t taken = std::min(room, count);
    last.append(bytes, taken);
    bytes += taken;
    count -= taken;
    length_ += taken;
  }
}

String ChunkedText::text() const {
  if (length_ > String::maxLength) throw LengthException();
  std::string whole;
  whole.reserve(static_cast<size_t>(length_));
  for (const std::string& chunk : chunks_) whole += chunk;
  return String(std::move(whole));
}

}  // namespace tw
