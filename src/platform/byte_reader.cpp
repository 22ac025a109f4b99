#include "platform/byte_reader.h"

namespace tw {

namespace {

// Large enough for a whole tag file at once, small enough for a stub that
// reads a few of them.
constexpr uint32_t kBlockSize = 16 * 1024;

}  // namespace

bool MemoryReader::seek(uint64_t position) {
  if (position > text_.length()) return false;
  at_ = position;
  return true;
}

int MemoryReader::peek() {
  return at_ < text_.length() ? static_cast<unsigned char>(text_[static_cast<uint32_t>(at_)])
                              : kEnd;
}

int MemoryReader::next() {
  const int byte = peek();
  if (byte != kEnd) ++at_;
  return byte;
}

sys::Result FileReader::open(const String& path) {
  blockLength_ = 0;
  blockHoldsEnd_ = false;
  position_ = 0;
  return file_.openForReading(path);
}

uint64_t FileReader::size() const {
  uint64_t bytes = 0;
  return file_.size(bytes).ok() ? bytes : 0;
}

bool FileReader::seek(uint64_t position) {
  if (!file_.isOpen()) return false;
  position_ = position;
  return true;
}

// Makes the block hold the byte at the position; false at the end.
bool FileReader::fill() {
  if (position_ >= blockStart_ && position_ - blockStart_ < blockLength_) return true;
  // A block that reached the end of the file answers for every position
  // behind it too, and stays for a reader that seeks back into it.
  if (blockHoldsEnd_ && position_ >= blockStart_ + blockLength_) return false;
  if (!file_.isOpen()) return false;
  block_.resize(kBlockSize);
  blockStart_ = position_;
  blockLength_ = 0;
  blockHoldsEnd_ = false;
  uint32_t got = 0;
  if (!file_.readAt(position_, block_.data(), kBlockSize, got).ok()) return false;
  blockLength_ = got;
  blockHoldsEnd_ = got < kBlockSize;
  return got > 0;
}

int FileReader::peek() {
  if (!fill()) return kEnd;
  return static_cast<unsigned char>(block_[static_cast<size_t>(position_ - blockStart_)]);
}

int FileReader::next() {
  const int byte = peek();
  if (byte != kEnd) ++position_;
  return byte;
}

}  // namespace tw
