// Helpers of the payload tests: index bytes built by hand, files in the
// test's temporary directory and a captured run log.
#ifndef TW_PAYLOAD_TESTING_PAYLOAD_SUPPORT_H_
#define TW_PAYLOAD_TESTING_PAYLOAD_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/string.h"
#include "core/run_settings.h"
#include "core/testing/recording_status.h"
#include "core/testing/test_files.h"
#include "payload/payload_writer.h"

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
    return u8(type)
        .u32(id)
        .u32(length)
        .u32(offset)
        .u16(static_cast<uint32_t>(name.size()))
        .text(name);
  }
  Bytes& trailer(uint32_t indexOffset, uint32_t identification = 0xCA82CA82u) {
    return u32(indexOffset).u32(identification);
  }
  size_t size() const { return data_.size(); }
  const std::string& str() const { return data_; }

 private:
  std::string data_;
};

// A test that packs small launcher files in its temporary directory. The
// files it makes, and those it names in files_, are removed after it.
class PackedLauncherTest : public testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& path : files_) std::remove(path.c_str());
  }

  // A file written in the test's directory; returns its path.
  String file(const std::string& name, const std::string& bytes) {
    std::string path = tempPath(name);
    writeFile(path, bytes);
    files_.push_back(path);
    return String(path.c_str());
  }

  // A launcher made of a small stub and the given files.
  String launcher(const std::vector<PackedFile>& packed) {
    String stub = file("stub", "MZ stub");
    std::string path = tempPath("launcher");
    writeLauncherFile(String(path.c_str()), stub, packed, 0);
    files_.push_back(path);
    return String(path.c_str());
  }

  PackedFile packed(const std::string& name, const std::string& bytes, int32_t type, int32_t id) {
    PackedFile result;
    result.path = file(name, bytes);
    result.type = type;
    result.id = id;
    result.name = String(name.c_str());
    return result;
  }

  RunContext context_;
  RecordingStatus status_{context_};
  std::vector<std::string> files_;
};

}  // namespace tw::testing_support

#endif  // TW_PAYLOAD_TESTING_PAYLOAD_SUPPORT_H_
