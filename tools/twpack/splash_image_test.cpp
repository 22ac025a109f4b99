/*
 * Builds small PNG and BMP files in memory, sends them through splashBitmap, readSplashImage and
 * addSplash, and compares the outcome with known pixels or refusal texts. A PngSpec goes through
 * png, which packs the samples into rows, filters them pass by pass, wraps the result in one zlib
 * stream and splits that into chunks; bmp does the simpler job for bitmaps. pixelsOf turns a
 * stored bitmap back into top-down rows of colours, so expected pixels are written the way the
 * picture is seen. PNG numbers are written high byte first and BMP numbers low byte first, so the
 * two sets of helpers must not be mixed.
 */
#include "splash_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "core/testing/scratch_directory.h"
#include "image/byte_io.h"
#include "payload/file_layout.h"
#include "payload/splash_bitmap.h"

namespace twpack {
namespace {

using Pixel = std::vector<uint8_t>;  // red, green, blue, alpha

// ---- a small PNG writer: stored deflate blocks, any filter, Adam7 -------

void big32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// The CRC-32 that PNG uses, one bit at a time: the register starts as all ones, is shifted towards
// the low end and is inverted at the end. Leaving out either inversion gives a sum that a PNG
// reader rejects.
uint32_t crc(const std::string& bytes) {
  uint32_t value = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    value ^= byte;
    for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ ((value & 1u) ? 0xEDB88320u : 0u);
  }
  return ~value;
}

// The length field counts the body alone, while the check sum covers the type and the body. A
// reader that mixes up the two ranges fails on the first chunk.
void chunk(std::string& png, const std::string& type, const std::string& body) {
  big32(png, static_cast<uint32_t>(body.size()));
  png += type + body;
  big32(png, crc(type + body));
}

// Wraps data in a zlib stream without compressing it, so the tests need no deflate encoder. The
// loop runs at least once, because even empty data needs one final block.
std::string zlibStored(const std::string& data) {
  std::string out = "\x78\x01";
  size_t at = 0;
  do {
    // A stored block has a 16-bit length, so longer data is split at 65535 bytes.
    const size_t size = data.size() - at < 65535 ? data.size() - at : 65535;
    // The lowest bit marks the last block and the next two bits, both zero, say "stored". The
    // length and its complement follow, low byte first: 252 bytes of data in one block give 01 FC
    // 00 03 FF.
    out.push_back(at + size == data.size() ? 1 : 0);
    out.push_back(static_cast<char>(size & 0xFF));
    out.push_back(static_cast<char>(size >> 8));
    out.push_back(static_cast<char>(~size & 0xFF));
    out.push_back(static_cast<char>((~size >> 8) & 0xFF));
    out += data.substr(at, size);
    at += size;
  } while (at < data.size());
  big32(out, 1);  // the Adler-32 sum, which the reader does not check
  return out;
}

// The guess that a PNG filter subtracts from a byte: a is the byte one pixel to the left, b the
// one above, c the one above a. Plain ints keep the average from wrapping: 200 and 100 give 150.
int predictor(int filter, int a, int b, int c) {
  if (filter == 1) return a;
  if (filter == 2) return b;
  if (filter == 3) return (a + b) / 2;
  if (filter == 4) {
    // The Paeth rule takes the neighbour nearest to a + b - c, and on a tie prefers a, then b.
    // With a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b is
    // chosen.
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
  }
  return 0;
}

// rows are the unfiltered bytes of each row of one pass.
std::string filtered(const std::vector<std::string>& rows, size_t step, int firstFilter) {
  std::string out;
  // The row above the first one counts as all zeros, and so does whatever lies left of the first
  // pixel. Each pass is filtered by its own call and so starts afresh.
  std::string previous(rows.empty() ? 0 : rows[0].size(), '\0');
  int filter = firstFilter;
  for (const std::string& row : rows) {
    out.push_back(static_cast<char>(filter));
    for (size_t i = 0; i < row.size(); ++i) {
      const int a = i >= step ? static_cast<uint8_t>(row[i - step]) : 0;
      const int b = static_cast<uint8_t>(previous[i]);
      const int c = i >= step ? static_cast<uint8_t>(previous[i - step]) : 0;
      // The difference is kept modulo 256 by the cast; the reader adds the same guess back modulo
      // 256.
      out.push_back(static_cast<char>(static_cast<uint8_t>(row[i]) - predictor(filter, a, b, c)));
    }
    // The guesses are made from unfiltered bytes, which is what a reader has once it has restored
    // the previous row. Keeping the filtered row here would give a file that decodes to other
    // pixels.
    previous = row;
    filter = (filter + 1) % 5;  // every filter type in turn
  }
  return out;
}

struct PngSpec {
  uint32_t width, height;
  int colour, depth;
  bool interlaced = false;
  int firstFilter = 0;
  std::string palette, transparency;
  // The samples of each pixel, row by row, at the bit depth.
  std::vector<std::vector<uint32_t>> samples;
};

// Packs samples with the first pixel in the highest bits. Depths 1, 2 and 4 divide 8, so used
// reaches 8 exactly and no sample straddles two bytes; 16-bit samples go high byte first.
std::string rowBytes(const PngSpec& spec, const std::vector<uint32_t>& samples) {
  std::string row;
  uint32_t bits = 0, used = 0;
  for (uint32_t sample : samples) {
    if (spec.depth == 16) {
      row.push_back(static_cast<char>(sample >> 8));
      row.push_back(static_cast<char>(sample));
    } else if (spec.depth == 8) {
      row.push_back(static_cast<char>(sample));
    } else {
      bits = bits << spec.depth | sample;
      used += static_cast<uint32_t>(spec.depth);
      if (used == 8) {
        row.push_back(static_cast<char>(bits));
        bits = used = 0;
      }
    }
  }
  // A row ends on a whole byte, its last bits moved to the top: the 1-bit samples 1, 0, 1 gather
  // as 5 and are stored as 0xA0.
  if (used > 0) row.push_back(static_cast<char>(bits << (8 - used)));
  return row;
}

std::string png(const PngSpec& spec) {
  // Samples per pixel, indexed by the PNG colour type: grey, RGB, palette, grey with alpha, RGBA
  // at 0, 2, 3, 4 and 6. Types 1 and 5 do not exist in PNG.
  const int channels[] = {1, 0, 3, 1, 2, 0, 4};
  const size_t perPixel = static_cast<size_t>(channels[spec.colour]);
  // The distance in bytes that the filters look back, rounded up so that it is at least 1: one-bit
  // grey gives 1, 16-bit RGBA gives 8.
  const size_t step = (perPixel * static_cast<size_t>(spec.depth) + 7) / 8;
  struct Pass {
    uint32_t x, y, dx, dy;
  };
  std::vector<Pass> passes = {{0, 0, 1, 1}};
  if (spec.interlaced) {
    // The seven Adam7 passes, each as its first column and row and the steps between them. In a 9
    // x 9 image the first pass holds the four pixels at columns and rows 0 and 8, and together the
    // passes cover each pixel once.
    passes = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  }
  std::string data;
  for (const Pass& pass : passes) {
    std::vector<std::string> rows;
    for (uint32_t y = pass.y; y < spec.height; y += pass.dy) {
      std::vector<uint32_t> samples;
      for (uint32_t x = pass.x; x < spec.width; x += pass.dx) {
        for (size_t c = 0; c < perPixel; ++c) {
          samples.push_back(spec.samples[y][x * perPixel + c]);
        }
      }
      // A pass that has no columns in a narrow image must add nothing, not even filter bytes, or
      // the passes after it would be read from the wrong place.
      if (!samples.empty()) rows.push_back(rowBytes(spec, samples));
    }
    data += filtered(rows, step, spec.firstFilter);
  }
  std::string header;
  big32(header, spec.width);
  big32(header, spec.height);
  // Depth, colour type, compression method 0, filter method 0 and the interlace flag complete the
  // 13 bytes of the header chunk.
  header += {static_cast<char>(spec.depth), static_cast<char>(spec.colour), 0, 0,
             static_cast<char>(spec.interlaced ? 1 : 0)};
  std::string out = "\x89PNG\r\n\x1a\n";
  chunk(out, "IHDR", header);
  if (!spec.palette.empty()) chunk(out, "PLTE", spec.palette);
  if (!spec.transparency.empty()) chunk(out, "tRNS", spec.transparency);
  // All passes share one zlib stream, so the data is wrapped only after the last pass has been
  // added.
  const std::string compressed = zlibStored(data);
  // Two IDAT chunks: the reader must join them.
  chunk(out, "IDAT", compressed.substr(0, compressed.size() / 2));
  chunk(out, "IDAT", compressed.substr(compressed.size() / 2));
  chunk(out, "IEND", "");
  return out;
}

// ---- reading the stored bitmap back ---------------------------------------

uint32_t little(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The red, green, blue of each pixel of a stored bitmap, rows top-down.
std::vector<std::vector<Pixel>> pixelsOf(const std::string& bitmap) {
  // EXPECT is used because the ASSERT macros return without a value and so work only in void
  // functions; a faulty bitmap is reported and reading goes on.
  EXPECT_EQ(tw::splashBitmapFault(tw::String(bitmap)), tw::String());
  // Fixed places in a BMP file: the offset of the pixels at 10, the width at 18 and the height at
  // 22.
  const auto width = static_cast<int32_t>(little(bitmap, 18, 4));
  const auto height = static_cast<int32_t>(little(bitmap, 22, 4));
  const uint32_t offset = little(bitmap, 10, 4);
  const uint32_t stride = tw::splashRowSize(width);
  EXPECT_EQ(bitmap.size(), offset + stride * static_cast<uint32_t>(height));
  std::vector<std::vector<Pixel>> rows;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = offset + stride * static_cast<size_t>(height - 1 - y);  // bottom-up
    std::vector<Pixel> pixels;
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = row + static_cast<size_t>(x) * 3;
      // BMP stores blue, green, red; the order is turned round here to match Pixel.
      pixels.push_back({static_cast<uint8_t>(bitmap[at + 2]), static_cast<uint8_t>(bitmap[at + 1]),
                        static_cast<uint8_t>(bitmap[at])});
    }
    rows.push_back(pixels);
  }
  return rows;
}

const Pixel kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255}, kWhite = {255, 255, 255},
            kBlack = {0, 0, 0};

// A 9 x 9 RGB image whose every pixel differs, so that a pixel placed in
// the wrong spot (interlacing, filters, row order) shows.
PngSpec gradient(bool interlaced, int firstFilter) {
  // Colour type 2 at 8 bits: three samples, and so three bytes, for each pixel.
  PngSpec spec{9, 9, 2, 8, interlaced, firstFilter, "", "", {}};
  for (uint32_t y = 0; y < 9; ++y) {
    std::vector<uint32_t> row;
    for (uint32_t x = 0; x < 9; ++x) {
      // Red follows the column and green the row, so no two pixels are equal. The largest values
      // are 224 in red and green and 160 in blue, which all fit in a byte.
      row.insert(row.end(), {x * 28, y * 28, (x * 7 + y * 13) % 256});
    }
    spec.samples.push_back(row);
  }
  return spec;
}

TEST(SplashImageTest, EveryFilterAndInterlacingGiveThePixelsInPlace) {
  for (bool interlaced : {false, true}) {
    // Nine rows go through all five filters in a plain image, but an interlaced pass may have only
    // two rows. Varying the first filter puts each type on the first row, where nothing lies
    // above, as well as on later ones.
    for (int first = 0; first < 5; ++first) {
      SCOPED_TRACE("interlaced " + std::to_string(interlaced) + ", first filter " +
                   std::to_string(first));
      const auto rows = pixelsOf(splashBitmap(png(gradient(interlaced, first))));
      ASSERT_EQ(rows.size(), 9u);
      for (uint32_t y = 0; y < 9; ++y) {
        for (uint32_t x = 0; x < 9; ++x) {
          ASSERT_EQ(rows[y][x], (Pixel{static_cast<uint8_t>(x * 28), static_cast<uint8_t>(y * 28),
                                       static_cast<uint8_t>((x * 7 + y * 13) % 256)}))
              << x << "," << y;
        }
      }
    }
  }
}

// Each colour type and bit depth, and transparency laid on white.
struct ColourCase {
  const char* name;
  PngSpec spec;
  std::vector<Pixel> expected;  // one row
};

TEST(SplashImageTest, ColourTypesAndDepthsAreReadAndTransparencyIsLaidOnWhite) {
  // The length is given because the text holds zero bytes. The entries are red, green and blue, at
  // indexes 0 to 2.
  const std::string palette = std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 9);
  // The expected values follow from scaling to 8 bits: sample 1 of at most 3 is 85, and 0x8000 of
  // 16 bits is 128. A pixel equal to the key turns white. The palette case gives alpha for two
  // entries only, so index 2 stays opaque. Half-transparent red keeps 255 in red, while green and
  // blue get about half of the white, 127.
  const ColourCase cases[] = {
      {"grey 1 bit", {3, 1, 0, 1, false, 0, "", "", {{1, 0, 1}}}, {kWhite, kBlack, kWhite}},
      {"grey 2 bits", {2, 1, 0, 2, false, 0, "", "", {{3, 1}}}, {kWhite, {85, 85, 85}}},
      {"grey 16 bits with a key",
       {2, 1, 0, 16, false, 0, "", std::string("\x12\x34", 2), {{0x1234, 0x8000}}},
       {kWhite, {128, 128, 128}}},
      {"palette 4 bits with alpha",
       {3, 1, 3, 4, false, 0, palette, std::string("\xFF\x00", 2), {{0, 1, 2}}},
       {kRed, kWhite, kBlue}},
      {"RGB with a key",
       {2,
        1,
        2,
        8,
        false,
        0,
        "",
        std::string("\x00\x00\x00\x00\x00\xFF", 6),
        {{0, 0, 255, 0, 9, 0}}},
       {kWhite, {0, 9, 0}}},
      {"grey and alpha", {2, 1, 4, 8, false, 0, "", "", {{0, 255, 0, 0}}}, {kBlack, kWhite}},
      {"RGBA 16 bits, half transparent",
       {1, 1, 6, 16, false, 0, "", "", {{0xFFFF, 0, 0, 0x8000}}},
       {{255, 127, 127}}},
  };
  for (const ColourCase& test : cases) {
    SCOPED_TRACE(test.name);
    const auto rows = pixelsOf(splashBitmap(png(test.spec)));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], test.expected);
  }
}

// ---- BMP input -------------------------------------------------------------

void little32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}
void little16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value));
  out.push_back(static_cast<char>(value >> 8));
}

// A BMP with a 40-byte header; extra goes between the header and the pixels
// (palette or masks), rows are stored as given.
std::string bmp(int32_t width, int32_t height, int bits, uint32_t compression,
                const std::string& extra, const std::vector<std::string>& rows) {
  std::string pixels;
  for (const std::string& row : rows) {
    pixels += row;
    // BMP rows are padded to a multiple of four bytes: 6 bytes get two zeros, 4 bytes get none.
    pixels.append((4 - row.size() % 4) % 4, '\0');
  }
  std::string out = "BM";
  // 54 is the 14-byte file header plus the 40-byte image header; a palette or masks push the
  // pixels further back, which the second offset below accounts for.
  little32(out, static_cast<uint32_t>(54 + extra.size() + pixels.size()));
  little32(out, 0);
  little32(out, static_cast<uint32_t>(54 + extra.size()));
  little32(out, 40);
  little32(out, static_cast<uint32_t>(width));
  // A negative height means rows stored top-down; the cast keeps its two's complement bits.
  little32(out, static_cast<uint32_t>(height));
  little16(out, 1);
  little16(out, static_cast<uint32_t>(bits));
  little32(out, compression);
  // The image size, the two resolutions and the two colour counts. A zero colour count means the
  // full palette for the depth, two entries at 1 bit.
  for (int i = 0; i < 5; ++i) little32(out, 0);
  return out + extra + pixels;
}

TEST(SplashImageTest, BmpFilesOfTheCommonKindsAreRead) {
  struct BmpCase {
    const char* name;
    std::string file;
    std::vector<std::vector<Pixel>> expected;
  };
  // Palette entries are blue, green, red and an unused byte. The 1-bit case stores 0xA0, indexes
  // 1, 0, 1, and so shows blue, red, blue.
  const std::string twoColours = std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);  // red, blue
  std::string masks;
  // The red, green and blue masks, in that order. The pixel bytes 00 FF 00 00 read as 0x0000FF00,
  // which lies wholly under the green mask; in the 16-bit case 0x7C00 fills the five red bits.
  little32(masks, 0x00FF0000);
  little32(masks, 0x0000FF00);
  little32(masks, 0x000000FF);
  const BmpCase cases[] = {
      {"24 bits, bottom-up",
       bmp(2, 2, 24, 0, "",
           {std::string("\x00\x00\xFF\x00\xFF\x00", 6),
            std::string("\xFF\x00\x00\xFF\xFF\xFF", 6)}),
       {{kBlue, kWhite}, {kRed, kGreen}}},
      {"1 bit with a palette, top-down",
       bmp(3, -1, 1, 0, twoColours, {std::string("\xA0", 1)}),
       {{kBlue, kRed, kBlue}}},
      {"32 bits with masks",
       bmp(1, 1, 32, 3, masks, {std::string("\x00\xFF\x00\x00", 4)}),
       {{kGreen}}},
      {"16 bits, five of each colour",
       bmp(1, 1, 16, 0, "", {std::string("\x00\x7C", 2)}),
       {{kRed}}},
  };
  for (const BmpCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(pixelsOf(splashBitmap(test.file)), test.expected);
  }
}

// ---- what the packer refuses ----------------------------------------------

std::string reasonFor(const std::string& file) {
  try {
    splashBitmap(file);
  } catch (const FormatError& failure) {
    return failure.reason();
  }
  return "(accepted)";
}

TEST(SplashImageTest, DamagedOrUnsupportedImagesAreRefusedWithTheReason) {
  const std::string good = png(gradient(false, 0));
  std::string badCheck = good;
  // The header chunk's body takes bytes 16 to 28 and its check sum 29 to 32, so this flips one bit
  // of the sum and leaves the fields intact.
  badCheck[30] ^= 1;  // inside the header chunk
  std::string header;
  // The header itself is well formed, 8-bit RGB without interlacing, and only the width is out of
  // range. No image data follows, so the size has to be judged from the header.
  big32(header, 5000);
  big32(header, 9);
  header += std::string("\x08\x02\x00\x00\x00", 5);
  std::string tooWide = "\x89PNG\r\n\x1a\n";
  chunk(tooWide, "IHDR", header);
  std::string shortData = "\x89PNG\r\n\x1a\n";
  chunk(shortData, "IHDR", good.substr(16, 13));
  // The borrowed header asks for 9 rows of 28 bytes, 252 in all, and the stream unpacks to 20.
  chunk(shortData, "IDAT", zlibStored(std::string(20, '\0')));
  chunk(shortData, "IEND", "");
  struct RefusedCase {
    const char* name;
    std::string file;
    const char* reason;
  };
  // Cutting 20 bytes removes the 12-byte end chunk and 8 bytes of the second data chunk. The last
  // BMP is a bare 54-byte header that promises 48 bytes of pixels.
  const RefusedCase cases[] = {
      {"text", "hello, world", "not a BMP or PNG image"},
      {"empty", "", "not a BMP or PNG image"},
      {"cut short", good.substr(0, good.size() - 20), "the file ends"},
      {"damaged chunk", badCheck, "the PNG chunk IHDR is damaged"},
      {"too wide", tooWide, "5000 x 9 pixels; a splash has at most 4096"},
      {"too little data", shortData, "the PNG's image data ends too early"},
      {"RLE bitmap", bmp(1, 1, 8, 1, std::string(1024, '\0'), {std::string("\x00", 1)}),
       "the BMP is compressed"},
      {"pixels beyond the end", bmp(4, 4, 24, 0, "", {}).substr(0, 60),
       "the BMP's pixels lie beyond the end of the file"},
  };
  for (const RefusedCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Only a part of the reason is compared, so the wording around it may change.
    EXPECT_NE(reasonFor(test.file).find(test.reason), std::string::npos) << reasonFor(test.file);
  }
}

TEST(SplashImageTest, AFileOverTheLimitIsRefusedByName) {
  tw::testing_support::ScratchDirectory scratch;
  const tw::String path = tw::joinPath(scratch.path(), "big.png");
  // The file begins with a valid PNG and exceeds the limit through the zeros after it, so its size
  // is what has to be refused.
  ASSERT_TRUE(tw::testing_support::writeFile(
      path, png(gradient(false, 0)) + std::string(kMaxSplashFileSize, '\0')));
  try {
    readSplashImage(path);
    FAIL() << "accepted";
  } catch (const CommandError& failure) {
    EXPECT_EQ(failure.exitValue(), kExitBadInput);
    EXPECT_NE(failure.message().str().find("big.png: the file has"), std::string::npos);
    EXPECT_NE(failure.message().str().find("more than the 16 MiB"), std::string::npos);
  }
}

// --splash adds one entry named as a bitmap, above the highest id; every
// splash entry is stored converted.
TEST(SplashImageTest, TheSplashEntryIsAddedAndEverySplashIsConverted) {
  tw::testing_support::ScratchDirectory scratch;
  const tw::String image = tw::joinPath(scratch.path(), "logo.png");
  ASSERT_TRUE(tw::testing_support::writeFile(image, png(gradient(false, 0))));
  std::vector<tw::PackedFile> files(2);
  // The highest id sits in the first entry and the last entry has a lower one, so an id taken from
  // the last entry plus one, 4, would not pass for the expected 8.
  files[0].id = 7;
  files[1].path = image;
  files[1].type = tw::kSplashImage;
  files[1].id = 3;
  addSplash(files, image);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[2].name, tw::String("logo.bmp"));
  EXPECT_EQ(files[2].id, 8);
  // An entry of another type must be left alone, without contents read into it.
  EXPECT_FALSE(files[0].hasContents);
  // Index 1 was in the list before the call and index 2 was added by it; both came from a PNG and
  // must now begin as a BMP does.
  for (size_t i : {1u, 2u}) {
    ASSERT_TRUE(files[i].hasContents);
    EXPECT_EQ(files[i].contents.compare(0, 2, "BM"), 0);
  }
}

}  // namespace
}  // namespace twpack
