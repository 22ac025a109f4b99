#include "byte_io.h"

namespace twpack {

namespace {

void check(const std::string& bytes, uint64_t offset, uint64_t count) {
  if (!fits(bytes, offset, count)) throw FormatError("a field lies beyond the end of the data");
}

uint8_t byteAt(const std::string& bytes, uint64_t offset) {
  return static_cast<uint8_t>(bytes[static_cast<size_t>(offset)]);
}

}  // namespace

uint8_t get8(const std::string& bytes, uint64_t offset) {
  check(bytes, offset, 1);
  return byteAt(bytes, offset);
}

uint16_t get16(const std::string& bytes, uint64_t offset) {
  check(bytes, offset, 2);
  return static_cast<uint16_t>(byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8);
}

uint32_t get32(const std::string& bytes, uint64_t offset) {
  check(bytes, offset, 4);
  return static_cast<uint32_t>(byteAt(bytes, offset)) |
         static_cast<uint32_t>(byteAt(bytes, offset + 1)) << 8 |
         static_cast<uint32_t>(byteAt(bytes, offset + 2)) << 16 |
         static_cast<uint32_t>(byteAt(bytes, offset + 3)) << 24;
}

void put16(std::string& bytes, uint64_t offset, uint16_t value) {
  check(bytes, offset, 2);
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

void put32(std::string& bytes, uint64_t offset, uint32_t value) {
  check(bytes, offset, 4);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void append16(std::string& bytes, uint16_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

void append32(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void padTo(std::string& bytes, size_t alignment) {
  bytes.append(alignUp(bytes.size(), alignment) - bytes.size(), '\0');
}

}  // namespace twpack
