// Bytes read one at a time from a position on: a file through the platform
// seam, read in blocks, or text in memory. The readers of the launcher's
// own formats (tag files, the file index) take one of these.
#ifndef TW_PLATFORM_BYTE_READER_H_
#define TW_PLATFORM_BYTE_READER_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "base/string.h"
#include "platform/system.h"

namespace tw {

class ByteReader {
 public:
  static constexpr int kEnd = -1;

  virtual ~ByteReader() = default;

  // Moves to an absolute position; false when the reader cannot go there.
  virtual bool seek(uint64_t position) = 0;
  // The byte at the position (0 ... 255), or kEnd; peek stays there, next
  // moves past it.
  virtual int peek() = 0;
  virtual int next() = 0;
  virtual uint64_t position() const = 0;
};

// Text in memory; a position beyond its end cannot be sought.
class MemoryReader final : public ByteReader {
 public:
  explicit MemoryReader(String text) : text_(std::move(text)) {}

  bool seek(uint64_t position) override;
  int peek() override;
  int next() override;
  uint64_t position() const override { return at_; }

 private:
  String text_;
  uint64_t at_ = 0;
};

// A file read in blocks. Any position can be sought, as in a file; beyond
// the end every byte is kEnd. A read that fails ends the bytes there.
class FileReader final : public ByteReader {
 public:
  // Opens an existing file for reading; 0 or the error code.
  sys::Result open(const String& path);
  // The file's size, or 0 when the system cannot tell.
  uint64_t size() const;

  bool seek(uint64_t position) override;
  int peek() override;
  int next() override;
  uint64_t position() const override { return position_; }

 private:
  bool fill();

  sys::File file_;
  std::vector<char> block_;
  uint64_t blockStart_ = 0;
  uint32_t blockLength_ = 0;
  bool blockHoldsEnd_ = false;  // the block ends where the file ends
  uint64_t position_ = 0;
};

}  // namespace tw

#endif  // TW_PLATFORM_BYTE_READER_H_
