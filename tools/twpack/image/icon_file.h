// Icon files (.ico) and the two resources an icon becomes in a program
// image: one image resource per picture, and the icon group, the file's
// directory with each picture's resource number in place of its offset.
#ifndef TW_TOOLS_TWPACK_IMAGE_ICON_FILE_H_
#define TW_TOOLS_TWPACK_IMAGE_ICON_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace twpack {

// The directory fields of one picture, as the icon file and the group share
// them. A width or height of 0 means 256.
struct IconFormat {
  uint8_t width = 0;
  uint8_t height = 0;
  uint8_t colorCount = 0;
  uint8_t reserved = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
};

struct IconImage {
  IconFormat format;
  std::string data;  // a PNG file or a device-independent bitmap
};

// The pictures of an icon file, in file order. Throws FormatError naming
// what is wrong: not an icon (a cursor, say), no pictures, a directory or a
// picture cut short by the end of the file, a picture that is neither PNG
// nor a bitmap.
std::vector<IconImage> parseIconFile(const std::string& bytes);

// The icon group resource for images stored under the resource numbers ids.
std::string iconGroup(const std::vector<IconImage>& images, const std::vector<uint16_t>& ids);

struct IconGroupEntry {
  IconFormat format;
  uint32_t size = 0;
  uint16_t id = 0;
};

// The entries of an icon group resource. Throws FormatError when it is cut
// short or not an icon group.
std::vector<IconGroupEntry> parseIconGroup(const std::string& data);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_IMAGE_ICON_FILE_H_
