// Little-endian numbers in byte buffers, as the Windows program image, its
// resources and icon files store them. Buffers are std::string: the bytes of
// a file as read. Reads are checked against the buffer's end; a read beyond
// it throws FormatError, so that damaged input ends in a message instead of
// undefined behaviour even where a caller forgot a check of its own.
#ifndef TW_TOOLS_TWPACK_IMAGE_BYTE_IO_H_
#define TW_TOOLS_TWPACK_IMAGE_BYTE_IO_H_

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace twpack {

// What is wrong with an input, in words for the user: "the section table
// reaches beyond the end of the file". The caller names the file.
class FormatError : public std::exception {
 public:
  explicit FormatError(std::string reason) : reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string reason_;
};

// Whether count bytes from offset lie within bytes.
inline bool fits(const std::string& bytes, uint64_t offset, uint64_t count) {
  return offset <= bytes.size() && count <= bytes.size() - offset;
}

uint8_t get8(const std::string& bytes, uint64_t offset);
uint16_t get16(const std::string& bytes, uint64_t offset);
uint32_t get32(const std::string& bytes, uint64_t offset);

// Overwrite bytes that exist already.
void put16(std::string& bytes, uint64_t offset, uint16_t value);
void put32(std::string& bytes, uint64_t offset, uint32_t value);

void append16(std::string& bytes, uint16_t value);
void append32(std::string& bytes, uint32_t value);
// Appends zero bytes until the size is a multiple of alignment.
void padTo(std::string& bytes, size_t alignment);

// value rounded up to a multiple of alignment, a power of two.
inline uint64_t alignUp(uint64_t value, uint64_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

inline bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_IMAGE_BYTE_IO_H_
