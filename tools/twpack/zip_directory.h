// The central directory of a zip archive, read from its end without the
// members' bytes: how twpack list and twpack check see what a runtime
// entry holds.
#ifndef TW_TOOLS_TWPACK_ZIP_DIRECTORY_H_
#define TW_TOOLS_TWPACK_ZIP_DIRECTORY_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace twpack {

struct ZipMember {
  std::string name;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint32_t mode = 0;  // the Unix mode of the external attributes
  uint32_t localOffset = 0;
  bool folder() const { return !name.empty() && name.back() == '/'; }
};

// Gives count bytes of the archive from offset on; fewer only at its end.
using ArchiveReader = std::function<std::string(uint64_t offset, uint32_t count)>;

// The members of the archive of size bytes, in directory order. Throws
// FormatError (image/byte_io.h) when there is no end record or the
// directory is damaged.
std::vector<ZipMember> readZipDirectory(const ArchiveReader& read, uint64_t size);

// What a runtime archive holds, by its directory.
struct RuntimeContents {
  uint32_t fileCount = 0;
  uint64_t unpackedSize = 0;
  bool linuxJava = false;    // a file member bin/java
  bool windowsJava = false;  // a file member bin/java.exe
};
RuntimeContents runtimeContents(const std::vector<ZipMember>& members);

// "Linux", "Windows", "Linux and Windows" or "no platform (no bin/java)".
std::string runtimePlatform(const RuntimeContents& contents);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_ZIP_DIRECTORY_H_
