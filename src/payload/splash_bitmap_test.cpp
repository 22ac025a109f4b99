/*
 * Checks which bitmaps are accepted as a splash and which of several packed ones is read. The
 * inputs grow from one well-formed bitmap built byte by byte, with a field changed or bytes cut
 * off to damage it. The tests that go through a launcher file first write it around a stub, then
 * read its index back, and only then look the splash up through that index.
 */
#include "payload/splash_bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_context.h"
#include "core/testing/test_files.h"
#include "payload/file_layout.h"
#include "payload/payload_writer.h"

namespace tw {
namespace {

using testing_support::RunLogCapture;
using testing_support::tempPath;
using testing_support::writeFile;

// Writes the value little-endian over four bytes the string already has, so 54 becomes 36 00 00 00
// in hex; the string must reach at least to at + 4.
void put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A splash bitmap of the stored form: width x height pixels of one grey.
std::string bitmap(int32_t width, int32_t height) {
  // A negative height marks rows stored top-down, so the row count is its absolute value: -1 still
  // gives one row.
  const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  // Grey fills everything at first, row padding included; 3 x 2 pixels take 54 + 12 * 2 = 78
  // bytes.
  std::string bytes(54 + splashRowSize(width) * rows, '\x80');
  // Zeroing the headers leaves 0 in the fields not set below, such as the compression at offset
  // 30.
  bytes.replace(0, 54, std::string(54, '\0'));
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  put32(bytes, 10, 54);
  put32(bytes, 14, 40);
  put32(bytes, 18, static_cast<uint32_t>(width));
  // The sign survives the cast as two's complement: -1 is stored as four FF bytes.
  put32(bytes, 22, static_cast<uint32_t>(height));
  // Planes and bits per pixel are 16-bit fields; setting the low byte is enough because the high
  // one is already 0.
  bytes[26] = 1;
  bytes[28] = 24;
  return bytes;
}

TEST(SplashBitmapTest, OnlyTheStoredFormIsDrawable) {
  struct Case {
    const char* name;
    std::string bytes;
    // Empty when the bitmap is drawable.
    const char* fault;
  };
  // Each of these copies departs from a good 2 x 2 bitmap in one field, so the reported fault can
  // be traced to that field.
  std::string png = bitmap(2, 2);
  png.replace(0, 2, "\x89P");
  std::string core = bitmap(2, 2);
  put32(core, 14, 12);
  std::string eightBits = bitmap(2, 2);
  eightBits[28] = 8;
  std::string compressed = bitmap(2, 2);
  put32(compressed, 30, 1);
  // The bitmap has 70 bytes, 16 of them pixels; pixels starting at 60 would have to reach to 76.
  std::string pixelsFar = bitmap(2, 2);
  put32(pixelsFar, 10, 60);
  // Here the pixels would end at 20 + 16 = 36, well within the entry, so only the lower bound at
  // the end of the headers can refuse them.
  std::string beforeHeader = bitmap(2, 2);
  put32(beforeHeader, 10, 20);
  const Case cases[] = {
      {"bottom-up", bitmap(3, 2), ""},
      {"top-down, a row of padding", bitmap(1, -1), ""},
      {"the largest", bitmap(kMaxSplashSide, 1), ""},
      {"too short", bitmap(2, 2).substr(0, 40), "the entry is too short for a bitmap"},
      {"no bitmap", png, "the entry is not a bitmap"},
      {"another header", core, "the bitmap has an unknown header"},
      {"no width", bitmap(0, 2), "the bitmap's size is out of range"},
      {"no height", bitmap(2, 0), "the bitmap's size is out of range"},
      {"too wide", bitmap(kMaxSplashSide + 1, 1), "the bitmap's size is out of range"},
      {"too tall upside down", bitmap(1, -kMaxSplashSide - 1), "the bitmap's size is out of range"},
      {"palette", eightBits, "the bitmap is not of 24-bit uncompressed pixels"},
      {"compressed", compressed, "the bitmap is not of 24-bit uncompressed pixels"},
      {"cut short", bitmap(3, 3).substr(0, 54 + 12 * 3 - 1),
       "the bitmap's pixels lie beyond the entry"},
      {"pixels moved past the end", pixelsFar, "the bitmap's pixels lie beyond the entry"},
      {"pixels inside the headers", beforeHeader, "the bitmap's pixels lie beyond the entry"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(splashBitmapFault(String(test.bytes)).str(), test.fault);
  }
}

// A damaged splash entry is logged and passed over; the next one shows.
TEST(SplashBitmapTest, TheFirstGoodSplashEntryIsReadAndDamagedOnesAreLogged) {
  const std::string stub = tempPath("splash-stub.exe");
  const std::string out = tempPath("splash-launcher.exe");
  writeFile(stub, "MZ stub program");
  std::vector<PackedFile> files(3);
  const std::string good = bitmap(4, 3);
  // The first entry fails by its length, the second has the full 90 bytes but a wrong signature.
  // The good one stands last, so it is found only if the search goes on after both kinds of
  // damage.
  const std::string contents[] = {"BM short", "XX" + good.substr(2), good};
  const char* names[] = {"short.bmp", "other.bmp", "logo.bmp"};
  for (int i = 0; i < 3; ++i) {
    files[i].path = names[i];
    files[i].name = names[i];
    files[i].type = kSplashImage;
    files[i].id = i;
    // The contents come from memory; the paths are mere names, and the test writes no files for
    // them.
    files[i].hasContents = true;
    files[i].contents = contents[i];
  }
  writeLauncherFile(String(out.c_str()), String(stub.c_str()), files, 0);

  RunContext context;
  // The capture has to stand before the reading whose messages it is to hold.
  RunLogCapture log(context);
  FileIndex index;
  index.readIndexOf(context, String(out.c_str()), false);
  EXPECT_EQ(readSplashBitmap(context, index, String(out.c_str())).str(), good);
  const std::string text = log.text();
  EXPECT_NE(text.find("The splash image short.bmp is not shown: the entry's length does not fit "
                      "a bitmap."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("The splash image other.bmp is not shown: the entry is not a bitmap."),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("logo.bmp is not shown"), std::string::npos);
}

TEST(SplashBitmapTest, ALauncherWithoutASplashHasNone) {
  const std::string stub = tempPath("splash-stub.exe");
  const std::string out = tempPath("splash-none.exe");
  const std::string script = tempPath("splash-launch.txt");
  writeFile(stub, "MZ stub program");
  writeFile(script, "DESC: Demo\n");
  std::vector<PackedFile> files(1);
  // This entry is packed from a real file, and its type is not that of a splash image.
  files[0].path = script.c_str();
  files[0].name = "launch.txt";
  files[0].type = kLaunchScriptFile;
  writeLauncherFile(String(out.c_str()), String(stub.c_str()), files, 0);
  RunContext context;
  FileIndex index;
  index.readIndexOf(context, String(out.c_str()), false);
  EXPECT_EQ(readSplashBitmap(context, index, String(out.c_str())), String());
}

}  // namespace
}  // namespace tw
