// The .ico reader on any bytes. Pictures it accepts become an icon group
// that must read back entry for entry: the same formats, the picture sizes
// and the resource numbers given.
#include "image/icon_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/byte_io.h"

using namespace twpack;

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    parseIconGroup(bytes);
  } catch (const FormatError&) {
  }
  std::vector<IconImage> images;
  try {
    images = parseIconFile(bytes);
  } catch (const FormatError&) {
    return 0;
  }
  check(!images.empty());
  std::vector<uint16_t> ids;
  for (size_t i = 0; i < images.size(); ++i) ids.push_back(static_cast<uint16_t>(7 + i));
  const std::vector<IconGroupEntry> entries = parseIconGroup(iconGroup(images, ids));
  check(entries.size() == images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const IconFormat& a = entries[i].format;
    const IconFormat& b = images[i].format;
    check(a.width == b.width && a.height == b.height && a.colorCount == b.colorCount &&
          a.planes == b.planes && a.bitCount == b.bitCount);
    check(entries[i].size == images[i].data.size() && entries[i].id == ids[i]);
  }
  return 0;
}
