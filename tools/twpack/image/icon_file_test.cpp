/*
 * Checks the icon parsers against files built in memory. The first test takes two pictures through
 * parseIconFile, iconGroup and parseIconGroup and compares the group with the file's own
 * directory. The second damages one good file in several ways and expects the exact reason for
 * each.
 */
#include "icon_file.h"

#include <gtest/gtest.h>

#include "byte_io.h"
#include "icon_test_file.h"

namespace twpack {
namespace {

using testing_support::bitmapPicture;
using testing_support::iconFile;
using testing_support::pngPicture;

TEST(IconFile, ReadsEveryPictureAndMakesTheGroup) {
  const std::string small = bitmapPicture(60);
  const std::string large = pngPicture(500);
  // The large picture is entered with size 0, the directory's way to write 256, and the parser
  // hands that 0 on as it is.
  const std::vector<IconImage> images = parseIconFile(iconFile({{16, small}, {0, large}}));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].data, small);
  EXPECT_EQ(images[0].format.width, 16);
  EXPECT_EQ(images[0].format.bitCount, 32);
  EXPECT_EQ(images[1].data, large);
  EXPECT_EQ(images[1].format.width, 0);  // 256

  // The group repeats each picture's directory fields, with the resource
  // number where the file has the offset.
  const std::string group = iconGroup(images, {7, 9});
  ASSERT_EQ(group.size(), 6u + 2 * 14);
  EXPECT_EQ(get16(group, 0), 0);
  EXPECT_EQ(get16(group, 2), 1);
  EXPECT_EQ(get16(group, 4), 2);
  const std::string file = iconFile({{16, small}, {0, large}});
  // The first entry starts at 6 in both layouts, and its first twelve bytes are the format and the
  // size.
  EXPECT_EQ(group.substr(6, 12), file.substr(6, 12));
  EXPECT_EQ(get16(group, 6 + 12), 7);
  // The second entry starts at 6 + 14 = 20 in the group but at 6 + 16 = 22 in the file.
  EXPECT_EQ(group.substr(20, 12), file.substr(22, 12));
  EXPECT_EQ(get16(group, 20 + 12), 9);

  const std::vector<IconGroupEntry> entries = parseIconGroup(group);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].id, 9);
  EXPECT_EQ(entries[1].size, large.size());
}

TEST(IconFile, RefusesFilesThatAreNoUsableIcon) {
  // 6 bytes of header, 16 of entry and 108 of picture make 130 bytes; the numbers in the expected
  // messages follow from this.
  const std::string one = iconFile({{32, pngPicture(100)}});
  std::string cursor = one;
  put16(cursor, 2, 2);
  std::string none = one.substr(0, 6);
  put16(none, 4, 0);
  std::string empty = one;
  put32(empty, 6 + 8, 0);
  std::string overlapping = one;
  // Offset 10 falls inside the directory, which ends at 22.
  put32(overlapping, 6 + 12, 10);
  std::string oversized = one;
  // Added to the offset 22 in 32 bits, this size would wrap to 6 and seem to fit; the case holds
  // the range check to wider arithmetic.
  put32(oversized, 6 + 8, 0xFFFFFFF0u);
  // Four letters x read as a header size match none of the known ones.
  std::string neither = iconFile({{32, std::string(100, 'x')}});
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"", "too short for an icon file (0 bytes)"},
      {std::string("\0\0\1", 3), "too short for an icon file (3 bytes)"},
      {"GIF89a and so on", "not an icon file (its directory header is of another kind)"},
      {cursor, "a cursor, not an icon"},
      {none, "the icon has no pictures"},
      {one.substr(0, 20), "the file is cut short: its directory of 1 pictures needs 22 bytes"},
      {one.substr(0, one.size() - 1),
       "picture 1 is cut short: its 108 bytes at offset 22 reach "
       "beyond the end of the file (129 bytes)"},
      {oversized,
       "picture 1 is cut short: its 4294967280 bytes at offset 22 reach beyond the end "
       "of the file (130 bytes)"},
      {empty, "picture 1 is empty"},
      {overlapping, "picture 1 overlaps the directory"},
      {neither, "picture 1 is neither a PNG nor a bitmap"},
  };
  for (const auto& c : cases) {
    try {
      parseIconFile(c.bytes);
      // Reached when the parser accepted the bytes; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "no error: " << c.reason;
    } catch (const FormatError& fault) {
      EXPECT_EQ(fault.reason(), c.reason);
    }
  }
}

}  // namespace
}  // namespace twpack
