// Icon files for the packer's tests: the directory and the pictures, which
// are a PNG signature or a bitmap header followed by filler bytes.
#ifndef TW_TOOLS_TWPACK_IMAGE_ICON_TEST_FILE_H_
#define TW_TOOLS_TWPACK_IMAGE_ICON_TEST_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "byte_io.h"

namespace twpack::testing_support {

struct TestPicture {
  uint8_t size;  // width and height; 0 for 256
  std::string data;
};

inline std::string pngPicture(size_t length, char filler = 'p') {
  return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(length, filler);
}

inline std::string bitmapPicture(size_t length, char filler = 'b') {
  std::string data;
  append32(data, 40);
  return data + std::string(36 + length, filler);
}

inline std::string iconFile(const std::vector<TestPicture>& pictures) {
  std::string file;
  append16(file, 0);
  append16(file, 1);
  append16(file, static_cast<uint16_t>(pictures.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(pictures.size());
  std::string data;
  for (const TestPicture& picture : pictures) {
    file += static_cast<char>(picture.size);
    file += static_cast<char>(picture.size);
    file += '\0';        // colours
    file += '\0';        // reserved
    append16(file, 1);   // planes
    append16(file, 32);  // bits per pixel
    append32(file, static_cast<uint32_t>(picture.data.size()));
    append32(file, offset + static_cast<uint32_t>(data.size()));
    data += picture.data;
  }
  return file + data;
}

}  // namespace twpack::testing_support

#endif  // TW_TOOLS_TWPACK_IMAGE_ICON_TEST_FILE_H_
