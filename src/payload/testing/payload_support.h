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

// Program images for the tests of signed launcher files: the headers of a
// PE32 (or PE32+) image without sections, and a copy of a file signed as a
// signing tool does it. Numbers in the headers are little-endian.
inline void putLittleEndian(std::string& bytes, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline constexpr size_t kTestPeOffset = 64;
inline constexpr size_t kTestOptionalHeader = kTestPeOffset + 4 + 20;

inline size_t securityEntryOffset(bool pe32Plus) {
  return kTestOptionalHeader + (pe32Plus ? 112 : 96) + 4 * 8;
}

// MS-DOS header, signature, file header and an optional header with 16
// data directories, all empty.
inline std::string imageHeaders(bool pe32Plus = false) {
  const size_t optionalSize = (pe32Plus ? 112 : 96) + 16 * 8;
  std::string bytes(kTestOptionalHeader + optionalSize, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  putLittleEndian(bytes, 0x3C, kTestPeOffset, 4);
  bytes.replace(kTestPeOffset, 4, std::string("PE\0\0", 4));
  putLittleEndian(bytes, kTestPeOffset + 4 + 16, static_cast<uint32_t>(optionalSize), 2);
  putLittleEndian(bytes, kTestOptionalHeader, pe32Plus ? 0x20B : 0x10B, 2);
  putLittleEndian(bytes, kTestOptionalHeader + (pe32Plus ? 108 : 92), 16, 4);
  return bytes;
}

inline void setSecurityDirectory(std::string& file, uint32_t offset, uint32_t size,
                                 bool pe32Plus = false) {
  putLittleEndian(file, securityEntryOffset(pe32Plus), offset, 4);
  putLittleEndian(file, securityEntryOffset(pe32Plus) + 4, size, 4);
}

// A certificate table of size bytes: one certificate that fills it.
inline std::string certificateTable(uint32_t size) {
  std::string table(size, 'c');
  putLittleEndian(table, 0, size, 4);
  putLittleEndian(table, 4, 0x0200, 2);  // revision
  putLittleEndian(table, 6, 0x0002, 2);  // PKCS #7 signed data
  return table;
}

// file with padding zero bytes and a certificate table appended, and the
// security directory of its headers naming the table.
inline std::string signedCopy(std::string file, uint32_t padding, uint32_t tableSize = 64,
                              bool pe32Plus = false) {
  file.append(padding, '\0');
  setSecurityDirectory(file, static_cast<uint32_t>(file.size()), tableSize, pe32Plus);
  return file + certificateTable(tableSize);
}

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

  // A launcher as older packers wrote it: one application archive right
  // behind the 7-byte stub, at no page boundary.
  String backToBackLauncher(const std::string& name, const std::string& bytes) {
    const std::string stub = "MZ stub";
    Bytes file;
    file.text(stub).text(bytes);
    const auto indexOffset = static_cast<uint32_t>(file.size());
    file.u32(1)
        .entryHead(6, 0, static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(stub.size()),
                   name)
        .u8(0)
        .u8(0)
        .trailer(indexOffset);
    return this->file(name + ".launcher", file.str());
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
