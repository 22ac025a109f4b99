// Helpers of the payload tests: index bytes built by hand, files in the
// test's temporary directory and a captured run log.
#ifndef TW_PAYLOAD_PAYLOAD_TEST_SUPPORT_H_
#define TW_PAYLOAD_PAYLOAD_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/string.h"
#include "core/testing/test_files.h"

namespace tw::testing_support {

class Bytes {
 public:
  Bytes& u8(uint32_t value) {
    data_.push_back(static_cast<char>(value & 0xFF));
    return *this;
  }
  Bytes& u16(uint32_t value) { return u8(value >> 8).u8(value); }
  Bytes& u32(uint32_t value) { return u16(value >> 16).u16(value); }
  Bytes& text(const std::string& bytes) {
    data_ += bytes;
    return *this;
  }
  // type, id, length, offset, name length, name; the compressed byte is
  // left to the caller.
  Bytes& entryHead(uint32_t type, uint32_t id, uint32_t length, uint32_t offset,
                   const std::string& name) {
    return u8(type).u32(id).u32(length).u32(offset).u16(static_cast<uint32_t>(name.size())).text(name);
  }
  Bytes& trailer(uint32_t indexOffset, uint32_t identification = 0xCA82CA82u) {
    return u32(indexOffset).u32(identification);
  }
  size_t size() const { return data_.size(); }
  const std::string& str() const { return data_; }

 private:
  std::string data_;
};

}  // namespace tw::testing_support

#endif  // TW_PAYLOAD_PAYLOAD_TEST_SUPPORT_H_
