/*
 * Turns the bytes of an icon file into pictures, and builds or reads the group resource that
 * refers to such pictures by number. Both parsers go through readHeader first, which settles the
 * type and a nonzero count, then hold the directory's full length against the data before reading
 * an entry, so the field reads in their loops stay in range. An entry of the file and one of the
 * group agree in their first twelve bytes, which is why readFormat serves both. Malformed input is
 * reported as FormatError.
 */
#include "icon_file.h"

#include "byte_io.h"

namespace twpack {

namespace {

const uint32_t kDirectoryHeaderSize = 6;  // reserved, type, count
const uint32_t kFileEntrySize = 16;
// Two bytes shorter than a file entry: a two-byte resource number takes the place of the four-byte
// offset.
const uint32_t kGroupEntrySize = 14;
const uint16_t kIconType = 1;
const uint16_t kCursorType = 2;
// The literal adds a terminating zero, so a comparison has to name the length 8 itself.
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
// The header sizes of the bitmap formats an icon picture may use:
// BITMAPINFOHEADER, BITMAPV4HEADER, BITMAPV5HEADER.
const uint32_t kBitmapHeaderSizes[] = {40, 108, 124};

// Reads the eight bytes an entry begins with; the caller has checked that the entry lies within
// bytes.
IconFormat readFormat(const std::string& bytes, uint64_t at) {
  IconFormat format;
  format.width = get8(bytes, at);
  format.height = get8(bytes, at + 1);
  format.colorCount = get8(bytes, at + 2);
  format.reserved = get8(bytes, at + 3);
  format.planes = get16(bytes, at + 4);
  format.bitCount = get16(bytes, at + 6);
  return format;
}

void appendFormat(std::string& out, const IconFormat& format) {
  out += static_cast<char>(format.width);
  out += static_cast<char>(format.height);
  out += static_cast<char>(format.colorCount);
  out += static_cast<char>(format.reserved);
  append16(out, format.planes);
  append16(out, format.bitCount);
}

// Judges by the leading bytes: the PNG signature, or a first field that equals a known header size
// with at least that many bytes present. Data that begins with 40 but is 30 bytes long is refused.
bool isPicture(const std::string& data) {
  // On data shorter than eight bytes compare sees a shorter string and reports a difference, so
  // this may come before the size check.
  if (data.compare(0, 8, kPngSignature, 8) == 0) return true;
  if (data.size() < 4) return false;
  const uint32_t headerSize = get32(data, 0);
  for (uint32_t size : kBitmapHeaderSizes) {
    if (headerSize == size && data.size() >= size) return true;
  }
  return false;
}

// The directory header of an icon file or group: reserved 0, type, count.
uint16_t readHeader(const std::string& bytes, const char* what) {
  if (bytes.size() < kDirectoryHeaderSize) {
    throw FormatError("too short for " + std::string(what) + " (" + std::to_string(bytes.size()) +
                      " bytes)");
  }
  const uint16_t type = get16(bytes, 2);
  // A cursor has the same directory header, so its type passes here and gets a message of its own
  // below.
  if (get16(bytes, 0) != 0 || (type != kIconType && type != kCursorType)) {
    throw FormatError(std::string("not ") + what + " (its directory header is of another kind)");
  }
  if (type == kCursorType) throw FormatError("a cursor, not an icon");
  const uint16_t count = get16(bytes, 4);
  if (count == 0) throw FormatError("the icon has no pictures");
  return count;
}

}  // namespace

std::vector<IconImage> parseIconFile(const std::string& bytes) {
  const uint16_t count = readHeader(bytes, "an icon file");
  // With one picture the directory ends at 6 + 16 = 22, which is also the lowest offset a picture
  // may have.
  const uint64_t directoryEnd = kDirectoryHeaderSize + uint64_t{kFileEntrySize} * count;
  if (directoryEnd > bytes.size()) {
    throw FormatError("the file is cut short: its directory of " + std::to_string(count) +
                      " pictures needs " + std::to_string(directoryEnd) + " bytes");
  }
  std::vector<IconImage> images;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = kDirectoryHeaderSize + uint64_t{kFileEntrySize} * i;
    const std::string picture = "picture " + std::to_string(i + 1);
    const uint32_t size = get32(bytes, entry + 8);
    const uint32_t offset = get32(bytes, entry + 12);
    if (size == 0) throw FormatError(picture + " is empty");
    if (offset < directoryEnd) throw FormatError(picture + " overlaps the directory");
    if (!fits(bytes, offset, size)) {
      throw FormatError(picture + " is cut short: its " + std::to_string(size) +
                        " bytes at offset " + std::to_string(offset) +
                        " reach beyond the end of the file (" + std::to_string(bytes.size()) +
                        " bytes)");
    }
    IconImage image{readFormat(bytes, entry), bytes.substr(offset, size)};
    if (!isPicture(image.data)) throw FormatError(picture + " is neither a PNG nor a bitmap");
    images.push_back(std::move(image));
  }
  return images;
}

// ids needs at least as many numbers as there are images, since it is indexed without a check, and
// the count field holds at most 65535.
std::string iconGroup(const std::vector<IconImage>& images, const std::vector<uint16_t>& ids) {
  std::string out;
  append16(out, 0);
  append16(out, kIconType);
  append16(out, static_cast<uint16_t>(images.size()));
  for (size_t i = 0; i < images.size(); ++i) {
    appendFormat(out, images[i].format);
    append32(out, static_cast<uint32_t>(images[i].data.size()));
    append16(out, ids[i]);
  }
  return out;
}

std::vector<IconGroupEntry> parseIconGroup(const std::string& data) {
  const uint16_t count = readHeader(data, "an icon group");
  if (kDirectoryHeaderSize + uint64_t{kGroupEntrySize} * count > data.size()) {
    throw FormatError("the icon group is cut short");
  }
  std::vector<IconGroupEntry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = kDirectoryHeaderSize + uint64_t{kGroupEntrySize} * i;
    // Eight bytes of format, then the size at 8 and the resource number at 12, which makes the 14
    // bytes of an entry.
    entries.push_back({readFormat(data, at), get32(data, at + 8), get16(data, at + 12)});
  }
  return entries;
}

}  // namespace twpack
