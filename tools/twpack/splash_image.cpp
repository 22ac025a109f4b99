#include "splash_image.h"

#include <cstdint>
#include <vector>

#include "command_line.h"
#include "image/byte_io.h"
#include "inflate.h"
#include "payload/file_layout.h"
#include "payload/splash_bitmap.h"
#include "platform/system.h"

namespace twpack {

namespace {

// An image while it is converted: its pixels as red, green, blue, alpha
// bytes, rows top-down.
struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

void checkSize(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) throw FormatError("the image has no pixels");
  if (width > static_cast<uint64_t>(tw::kMaxSplashSide) ||
      height > static_cast<uint64_t>(tw::kMaxSplashSide)) {
    throw FormatError("the image is " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels; a splash has at most " + std::to_string(tw::kMaxSplashSide) +
                      " on each side");
  }
}

uint32_t big32(const std::string& bytes, uint64_t at) {
  if (!fits(bytes, at, 4)) throw FormatError("the file ends too early");
  return static_cast<uint32_t>(get8(bytes, at)) << 24 |
         static_cast<uint32_t>(get8(bytes, at + 1)) << 16 |
         static_cast<uint32_t>(get8(bytes, at + 2)) << 8 | get8(bytes, at + 3);
}

// ---- PNG ----------------------------------------------------------------

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

uint32_t crc32(const std::string& bytes, uint64_t from, uint64_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint64_t i = from; i < from + count; ++i) {
    crc ^= static_cast<uint8_t>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

struct PngHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;
  uint32_t colour = 0;
  bool interlaced = false;
  uint32_t channels = 0;
};

PngHeader readPngHeader(const std::string& data) {
  if (data.size() != 13) throw FormatError("the PNG header is damaged");
  PngHeader header;
  header.width = big32(data, 0);
  header.height = big32(data, 4);
  header.depth = get8(data, 8);
  header.colour = get8(data, 9);
  const bool ok =
      (header.colour == 0 && (header.depth == 1 || header.depth == 2 || header.depth == 4 ||
                              header.depth == 8 || header.depth == 16)) ||
      (header.colour == 3 &&
       (header.depth == 1 || header.depth == 2 || header.depth == 4 || header.depth == 8)) ||
      ((header.colour == 2 || header.colour == 4 || header.colour == 6) &&
       (header.depth == 8 || header.depth == 16));
  if (!ok) throw FormatError("the PNG has an unknown colour type or bit depth");
  if (get8(data, 10) != 0 || get8(data, 11) != 0 || get8(data, 12) > 1) {
    throw FormatError("the PNG uses an unknown compression, filter or interlace method");
  }
  header.interlaced = get8(data, 12) == 1;
  static const uint32_t kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  header.channels = kChannels[header.colour];
  checkSize(header.width, header.height);
  return header;
}

// The seven passes of Adam7 interlacing: first column and row, steps.
struct Pass {
  uint32_t x, y, dx, dy;
};
const Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
const Pass kWhole[] = {{0, 0, 1, 1}};

uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

class PngDecoder {
 public:
  PngDecoder(const PngHeader& header, const std::string& palette, const std::string& transparency)
      : header_(header), palette_(palette), transparency_(transparency) {
    picture_.width = header.width;
    picture_.height = header.height;
    picture_.rgba.assign(static_cast<size_t>(header.width) * header.height * 4, 0);
  }

  Picture decode(const std::string& zlib) {
    if (zlib.size() < 6) throw FormatError("the PNG's image data ends too early");
    const uint8_t method = get8(zlib, 0);
    const uint8_t flags = get8(zlib, 1);
    if ((method & 0x0F) != 8 || (method * 256u + flags) % 31 != 0 || (flags & 0x20) != 0) {
      throw FormatError("the PNG's image data is not a zlib stream");
    }
    const Pass* passes = header_.interlaced ? kAdam7 : kWhole;
    const int passCount = header_.interlaced ? 7 : 1;
    size_t expected = 0;
    for (int i = 0; i < passCount; ++i) {
      const uint64_t w = passWidth(passes[i]);
      const uint64_t h = passHeight(passes[i]);
      if (w > 0 && h > 0) expected += static_cast<size_t>(h * (1 + rowBytes(w)));
    }
    std::string raw;
    try {
      raw = inflate(zlib.substr(2), expected);
    } catch (const FormatError& failure) {
      throw FormatError("the PNG's image data is damaged (" + failure.reason() + ")");
    }
    if (raw.size() != expected) throw FormatError("the PNG's image data ends too early");
    size_t at = 0;
    for (int i = 0; i < passCount; ++i) at = unfilterPass(raw, at, passes[i]);
    return picture_;
  }

 private:
  uint64_t passWidth(const Pass& pass) const {
    return header_.width > pass.x ? (header_.width - pass.x + pass.dx - 1) / pass.dx : 0;
  }
  uint64_t passHeight(const Pass& pass) const {
    return header_.height > pass.y ? (header_.height - pass.y + pass.dy - 1) / pass.dy : 0;
  }
  uint64_t bitsPerPixel() const { return static_cast<uint64_t>(header_.channels) * header_.depth; }
  uint64_t rowBytes(uint64_t width) const { return (width * bitsPerPixel() + 7) / 8; }

  // Undoes the filters of one pass's rows and places its pixels; returns
  // the position after them.
  size_t unfilterPass(std::string& raw, size_t at, const Pass& pass) {
    const uint64_t width = passWidth(pass);
    const uint64_t height = passHeight(pass);
    if (width == 0 || height == 0) return at;
    const size_t stride = static_cast<size_t>(rowBytes(width));
    const size_t step = static_cast<size_t>((bitsPerPixel() + 7) / 8);
    std::vector<uint8_t> previous(stride, 0);
    std::vector<uint8_t> row(stride);
    for (uint64_t y = 0; y < height; ++y) {
      const uint8_t filter = static_cast<uint8_t>(raw[at++]);
      if (filter > 4) throw FormatError("the PNG has a row of an unknown filter type");
      for (size_t i = 0; i < stride; ++i) {
        const int x = static_cast<uint8_t>(raw[at + i]);
        const int a = i >= step ? row[i - step] : 0;
        const int b = previous[i];
        const int c = i >= step ? previous[i - step] : 0;
        int value = x;
        if (filter == 1) value = x + a;
        if (filter == 2) value = x + b;
        if (filter == 3) value = x + (a + b) / 2;
        if (filter == 4) value = x + paeth(a, b, c);
        row[i] = static_cast<uint8_t>(value);
      }
      at += stride;
      for (uint64_t x = 0; x < width; ++x) {
        place(row, x, static_cast<uint32_t>(pass.x + x * pass.dx),
              static_cast<uint32_t>(pass.y + y * pass.dy));
      }
      previous.swap(row);
    }
    return at;
  }

  // Sample number index of a row, at the header's bit depth.
  uint32_t sample(const std::vector<uint8_t>& row, uint64_t index) const {
    if (header_.depth == 16) return static_cast<uint32_t>(row[index * 2] << 8 | row[index * 2 + 1]);
    if (header_.depth == 8) return row[index];
    const uint64_t bit = index * header_.depth;
    const uint32_t byte = row[bit / 8];
    return (byte >> (8 - header_.depth - bit % 8)) & ((1u << header_.depth) - 1);
  }

  // A sample as eight bits.
  uint8_t eight(uint32_t value) const {
    if (header_.depth == 16) return static_cast<uint8_t>(value >> 8);
    return static_cast<uint8_t>(value * 255u / ((1u << header_.depth) - 1));
  }

  uint32_t keySample(uint32_t number) const {
    return static_cast<uint32_t>(get8(transparency_, number * 2) << 8 |
                                 get8(transparency_, number * 2 + 1));
  }

  void place(const std::vector<uint8_t>& row, uint64_t column, uint32_t x, uint32_t y) {
    uint8_t* out = &picture_.rgba[(static_cast<size_t>(y) * header_.width + x) * 4];
    const uint64_t first = column * header_.channels;
    switch (header_.colour) {
      case 0: {
        const uint32_t grey = sample(row, first);
        out[0] = out[1] = out[2] = eight(grey);
        out[3] = transparency_.size() >= 2 && grey == keySample(0) ? 0 : 255;
        break;
      }
      case 2: {
        uint32_t rgb[3];
        for (int i = 0; i < 3; ++i) {
          rgb[i] = sample(row, first + i);
          out[i] = eight(rgb[i]);
        }
        out[3] = transparency_.size() >= 6 && rgb[0] == keySample(0) && rgb[1] == keySample(1) &&
                         rgb[2] == keySample(2)
                     ? 0
                     : 255;
        break;
      }
      case 3: {
        const uint32_t index = sample(row, first);
        if (index * 3 + 2 >= palette_.size()) {
          throw FormatError("the PNG names a colour its palette lacks");
        }
        for (int i = 0; i < 3; ++i) out[i] = get8(palette_, index * 3 + i);
        out[3] = index < transparency_.size() ? get8(transparency_, index) : 255;
        break;
      }
      case 4:
        out[0] = out[1] = out[2] = eight(sample(row, first));
        out[3] = eight(sample(row, first + 1));
        break;
      default:  // 6
        for (int i = 0; i < 4; ++i) out[i] = eight(sample(row, first + i));
        break;
    }
  }

  const PngHeader& header_;
  const std::string& palette_;
  const std::string& transparency_;
  Picture picture_;
};

Picture decodePng(const std::string& file) {
  uint64_t at = 8;
  PngHeader header;
  bool headerSeen = false;
  bool ended = false;
  std::string palette, transparency, data;
  while (!ended) {
    const uint32_t length = big32(file, at);
    if (!fits(file, at + 8, static_cast<uint64_t>(length) + 4)) {
      throw FormatError("the file ends inside a PNG chunk");
    }
    const std::string type = file.substr(static_cast<size_t>(at + 4), 4);
    if (big32(file, at + 8 + length) != crc32(file, at + 4, static_cast<uint64_t>(length) + 4)) {
      throw FormatError("the PNG chunk " + type + " is damaged (its check value is wrong)");
    }
    const std::string body = file.substr(static_cast<size_t>(at + 8), length);
    at += 12 + static_cast<uint64_t>(length);
    if (!headerSeen && type != "IHDR") throw FormatError("the PNG does not begin with its header");
    if (type == "IHDR") {
      if (headerSeen) throw FormatError("the PNG has two headers");
      header = readPngHeader(body);
      headerSeen = true;
    } else if (type == "PLTE") {
      palette = body;
    } else if (type == "tRNS") {
      transparency = body;
    } else if (type == "IDAT") {
      data += body;
    } else if (type == "IEND") {
      ended = true;
    } else if ((static_cast<uint8_t>(type[0]) & 0x20) == 0) {
      throw FormatError("the PNG holds the chunk " + type + ", which is needed but unknown");
    }
  }
  if (header.colour == 3 && palette.empty()) throw FormatError("the PNG lacks its palette");
  if (data.empty()) throw FormatError("the PNG holds no image data");
  return PngDecoder(header, palette, transparency).decode(data);
}

// ---- BMP ----------------------------------------------------------------

// One colour of a BI_BITFIELDS pixel, the bits of its mask scaled to eight.
uint8_t masked(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const uint32_t top = mask >> shift;
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255u / top);
}

Picture decodeBmp(const std::string& file) {
  if (file.size() < 26) throw FormatError("the BMP file ends too early");
  const uint32_t pixels = get32(file, 10);
  const uint32_t headerSize = get32(file, 14);
  int64_t width = 0;
  int64_t height = 0;
  uint32_t bits = 0;
  uint32_t compression = 0;
  uint32_t colours = 0;
  uint64_t paletteAt = 14 + static_cast<uint64_t>(headerSize);
  uint32_t paletteEntry = 4;
  if (headerSize == 12) {
    width = get16(file, 18);
    height = get16(file, 20);
    if (get16(file, 22) != 1) throw FormatError("the BMP is damaged (planes is not 1)");
    bits = get16(file, 24);
    paletteEntry = 3;
  } else if (headerSize >= 40) {
    width = static_cast<int32_t>(get32(file, 18));
    height = static_cast<int32_t>(get32(file, 22));
    if (get16(file, 26) != 1) throw FormatError("the BMP is damaged (planes is not 1)");
    bits = get16(file, 28);
    compression = get32(file, 30);
    colours = get32(file, 46);
  } else {
    throw FormatError("the BMP has an unknown header");
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0) throw FormatError("the image has no pixels");
  checkSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    throw FormatError("the BMP has " + std::to_string(bits) + " bits a pixel, which is unknown");
  }
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bits == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  if (compression == 3 && (bits == 16 || bits == 32)) {
    // The masks follow a plain info header, and are part of a larger one.
    for (int i = 0; i < 3; ++i) masks[i] = get32(file, 54 + 4 * i);
    if (headerSize == 40) paletteAt += 12;
  } else if (compression != 0) {
    throw FormatError("the BMP is compressed, which the packer does not read");
  }
  std::vector<uint8_t> palette;
  if (bits <= 8) {
    const uint32_t count = colours == 0 || colours > (1u << bits) ? 1u << bits : colours;
    if (!fits(file, paletteAt, static_cast<uint64_t>(count) * paletteEntry)) {
      throw FormatError("the BMP's palette lies beyond the end of the file");
    }
    for (uint32_t i = 0; i < count; ++i) {
      for (int c = 0; c < 3; ++c) palette.push_back(get8(file, paletteAt + i * paletteEntry + c));
    }
  }
  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  if (!fits(file, pixels, stride * static_cast<uint64_t>(height))) {
    throw FormatError("the BMP's pixels lie beyond the end of the file");
  }
  Picture picture;
  picture.width = static_cast<uint32_t>(width);
  picture.height = static_cast<uint32_t>(height);
  picture.rgba.assign(static_cast<size_t>(width * height * 4), 255);
  for (int64_t y = 0; y < height; ++y) {
    const uint64_t row = pixels + stride * static_cast<uint64_t>(topDown ? y : height - 1 - y);
    for (int64_t x = 0; x < width; ++x) {
      uint8_t* out = &picture.rgba[static_cast<size_t>((y * width + x) * 4)];
      if (bits <= 8) {
        const uint64_t bit = static_cast<uint64_t>(x) * bits;
        const uint32_t index =
            (get8(file, row + bit / 8) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index * 3 >= palette.size())
          throw FormatError("the BMP names a colour its palette lacks");
        // Palette entries are blue, green, red.
        for (int c = 0; c < 3; ++c) out[c] = palette[index * 3 + 2 - c];
      } else if (bits == 24) {
        for (int c = 0; c < 3; ++c) out[c] = get8(file, row + static_cast<uint64_t>(x) * 3 + 2 - c);
      } else {
        const uint32_t pixel = bits == 16 ? get16(file, row + static_cast<uint64_t>(x) * 2)
                                          : get32(file, row + static_cast<uint64_t>(x) * 4);
        for (int c = 0; c < 3; ++c) out[c] = masked(pixel, masks[c]);
      }
    }
  }
  return picture;
}

// ---- the stored bitmap ---------------------------------------------------

std::string storedBitmap(const Picture& picture) {
  const uint32_t stride = tw::splashRowSize(static_cast<int32_t>(picture.width));
  const uint32_t pixels = tw::kSplashFileHeaderSize + tw::kSplashInfoHeaderSize;
  std::string bytes = "BM";
  append32(bytes, pixels + stride * picture.height);
  append32(bytes, 0);
  append32(bytes, pixels);
  append32(bytes, tw::kSplashInfoHeaderSize);
  append32(bytes, picture.width);
  append32(bytes, picture.height);  // positive: rows bottom-up
  append16(bytes, 1);
  append16(bytes, tw::kSplashBitsPerPixel);
  for (int i = 0; i < 6; ++i) append32(bytes, 0);  // compression and the rest
  for (uint32_t y = picture.height; y-- > 0;) {
    const size_t start = bytes.size();
    for (uint32_t x = 0; x < picture.width; ++x) {
      const uint8_t* in = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
      // Laid on white: colour * alpha + 255 * (1 - alpha).
      for (int c = 2; c >= 0; --c) {
        const uint32_t blended = (in[c] * in[3] + 255u * (255u - in[3]) + 127u) / 255u;
        bytes.push_back(static_cast<char>(blended));
      }
    }
    bytes.append(start + stride - bytes.size(), '\0');
  }
  return bytes;
}

}  // namespace

std::string splashBitmap(const std::string& file) {
  if (file.compare(0, 8, kPngSignature, 8) == 0) return storedBitmap(decodePng(file));
  if (file.compare(0, 2, "BM") == 0) return storedBitmap(decodeBmp(file));
  throw FormatError("not a BMP or PNG image");
}

void addSplash(std::vector<tw::PackedFile>& files, const tw::String& image) {
  if (!image.empty()) {
    tw::PackedFile file;
    file.path = image;
    file.type = tw::kSplashImage;
    // The stored form is a bitmap, which its name says to whoever extracts it.
    const tw::String name = baseName(image);
    const uint32_t dot = name.rfind('.');
    file.name = (dot == tw::String::npos || dot == 0 ? name : name.substr(0, dot)) + ".bmp";
    int32_t id = -1;
    for (const tw::PackedFile& other : files) id = other.id > id ? other.id : id;
    file.id = id + 1;
    files.push_back(file);
  }
  for (tw::PackedFile& file : files) {
    if (file.type != tw::kSplashImage || file.hasContents) continue;
    file.contents = readSplashImage(file.path);
    file.hasContents = true;
  }
}

std::string readSplashImage(const tw::String& name) {
  tw::sys::File in;
  if (!in.openForReading(name).ok()) inputError(name + ": cannot open the file for reading");
  uint64_t size = 0;
  if (!in.size(size).ok()) inputError(name + ": the file cannot be read");
  if (size > kMaxSplashFileSize) {
    inputError(name + ": the file has " + tw::String(std::to_string(size)) +
               " bytes, more than the 16 MiB twpack takes for a splash image");
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  uint32_t done = 0;
  if (size > 0 &&
      (!in.readAt(0, bytes.data(), static_cast<uint32_t>(size), done).ok() || done != size)) {
    inputError(name + ": the file cannot be read");
  }
  try {
    return splashBitmap(bytes);
  } catch (const FormatError& failure) {
    inputError(name + ": not a splash image: " + tw::String(failure.reason()));
  }
}

}  // namespace twpack
