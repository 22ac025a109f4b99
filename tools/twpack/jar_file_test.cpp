/*
 * Exercises inflate and the two manifest readers on bytes built in memory, without files on disk.
 * Literal deflate streams cover the decoder alone. zip assembles small archives from Entry values,
 * so that jarMainClass runs its whole path from end record through directory and local header to
 * the manifest text. The same short manifest serves as stored data, as the deflated content and as
 * expected output, so a change to it must be carried into the byte literals too.
 */
#include "jar_file.h"

#include <gtest/gtest.h>

#include <string>

#include "image/byte_io.h"
#include "inflate.h"

namespace twpack {
namespace {

// 89 bytes long, a number that the stored block below repeats in its header as 0x59.
const std::string kShortManifest =
    "Manifest-Version: 1.0\r\nCreated-By: 17.0.10 (Debian)\r\nMain-Class: "
    "com.example.app.Main\r\n\r\n";

// Adds 30 near-identical sections after the main one, giving the decoder plenty of back-references
// to resolve.
std::string longManifest() {
  std::string text = kShortManifest;
  for (int i = 0; i < 30; ++i) {
    text += "Name: com/example/Entry" + std::to_string(i) +
            ".class\r\nSHA-256-Digest: abcdefgh\r\n\r\n";
  }
  return text;
}

// Raw deflate streams as zlib writes them, of each block type.
struct InflateCase {
  // Printed when a case fails, to tell which block type broke.
  const char* name;
  std::string compressed;
  std::string expected;
};

TEST(InflateTest, DecodesEveryBlockType) {
  // The low three bits of the first byte choose the path: F3 ends in 011, a last block of type 1
  // (fixed); A5 ends in 101, a last block of type 2 (dynamic); 01 is a last block of type 0
  // (stored). The explicit lengths matter because the fixed and stored streams contain zero bytes,
  // at which a plain C string would stop.
  const InflateCase cases[] = {
      {"fixed codes",
       std::string("\xf3\x4d\xcc\xcb\x4c\x4b\x2d\x2e\xd1\x0d\x4b\x2d\x2a\xce\xcc\xcf\xb3\x52\x30"
                   "\xd4\x33\xe0\xe5\x72"
                   "\x2e\x4a\x4d\x2c\x49\x4d\xd1\x75\xaa\x04\x0a\x98\xeb\x19\xe8\x19\x1a\x28\x68"
                   "\xb8\xa4\x26\x65\x26"
                   "\xe6\x69\xf2\x72\xf9\x26\x66\xe6\xe9\x3a\xe7\x24\x16\x17\x5b\x29\x24\xe7\xe7"
                   "\xea\xa5\x56\x24\xe6"
                   "\x16\xe4\xa4\xea\x25\x16\x14\xe8\x81\xe4\x78\xb9\x78\xb9\x00",
                   87),
       kShortManifest},
      {"dynamic codes",
       std::string("\xa5\xd4\xbb\x0a\xc2\x40\x10\x85\xe1\x7e\x61\xdf\x21\xa5\x16\xbb\x66\xc6\x7b"
                   "\x3a\x6f\x60\xa3\x8d"
                   "\x60\x3f\xc6\x31\x2e\x24\x6b\x48\x52\xe8\xdb\x7b\xc1\x5a\x84\xd3\xee\xe1\x67"
                   "\x9a\x8f\xdd\x49\x0c"
                   "\x17\x6d\x3b\x77\xd4\xa6\x0d\xb7\x98\x25\xe4\x53\x6b\x56\x8d\x4a\xa7\x67\xb7"
                   "\x7c\xbc\x1e\xa6\x3e"
                   "\xf5\x94\x26\xbd\xb5\x9e\x82\xc4\xbe\x35\x3b\x09\xd1\xad\x4a\x69\xdb\x2c\xc9"
                   "\x6f\x95\xd7\xbb\x54"
                   "\x75\xa9\x5e\xea\xda\xbf\x37\x6b\xac\xd9\x4b\xa5\x9f\x75\xf0\x5d\x07\x9b\xd8"
                   "\x35\x8f\xd4\xe7\xef"
                   "\xce\x9a\xc3\x76\xe1\x78\x3c\x71\xeb\x50\xbc\xce\x67\x89\x9c\xf2\xb3\x5e\x8a"
                   "\xeb\x8f\x96\x80\x96"
                   "\x81\x76\x08\xb4\x23\xa0\x1d\x03\xed\x04\x68\xa7\x40\x3b\x03\xda\x39\x62\x03"
                   "\x82\x85\xc8\x22\x84"
                   "\x16\x21\xb6\x08\xc1\x45\x88\x2e\x42\x78\x11\xe2\x8b\x10\x60\x84\x08\x63\x44"
                   "\x18\x43\x7f\x17\x22"
                   "\x8c\x11\x61\x8c\x08\x63\x44\x18\x23\xc2\x18\x11\xc6\x88\x30\xfe\x4b\xd8\x13",
                   211),
       longManifest()},
      {"stored block",
       std::string("\x01\x59\x00\xa6\xff\x4d\x61\x6e\x69\x66\x65\x73\x74\x2d\x56\x65\x72\x73\x69"
                   "\x6f\x6e\x3a\x20\x31"
                   "\x2e\x30\x0d\x0a\x43\x72\x65\x61\x74\x65\x64\x2d\x42\x79\x3a\x20\x31\x37\x2e"
                   "\x30\x2e\x31\x30\x20"
                   "\x28\x44\x65\x62\x69\x61\x6e\x29\x0d\x0a\x4d\x61\x69\x6e\x2d\x43\x6c\x61\x73"
                   "\x73\x3a\x20\x63\x6f"
                   "\x6d\x2e\x65\x78\x61\x6d\x70\x6c\x65\x2e\x61\x70\x70\x2e\x4d\x61\x69\x6e\x0d"
                   "\x0a\x0d\x0a",
                   94),
       kShortManifest},
  };
  for (const InflateCase& c : cases) {
    EXPECT_EQ(inflate(c.compressed, 1 << 20), c.expected) << c.name;
  }
}

TEST(InflateTest, DamagedOrOversizedStreamsFail) {
  // The first 8 bytes of the fixed-code stream above, so the input runs out before an end-of-block
  // symbol.
  const std::string fixed = std::string("\xf3\x4d\xcc\xcb\x4c\x4b\x2d\x2e", 8);
  EXPECT_THROW(inflate(fixed, 1 << 20), FormatError);                   // ends inside the block
  EXPECT_THROW(inflate(std::string("\x07", 1), 1 << 20), FormatError);  // block type 3
  EXPECT_THROW(inflate(std::string("\x01\x05\x00\x00\x00", 5), 1 << 20),
               FormatError);  // stored length and its complement disagree
  // Length 3 and its complement 0xFFFC, then three bytes of data. The literal is split because
  // "\xff" followed directly by abc would be read as one long hex escape.
  const std::string stored(
      "\x01\x03\x00\xfc\xff"
      "abc",
      8);
  // A limit equal to the output size is enough; with 2, the third byte throws.
  EXPECT_EQ(inflate(stored, 3), "abc");
  EXPECT_THROW(inflate(stored, 2), FormatError);  // more than the limit
}

// Writes the low byte first, as zip fields are stored, and drops whatever lies above 16 bits.
void put16(std::string& bytes, uint32_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

// zip copies method and size into both headers as given and does not compare them with data, so a
// case can declare values that do not match its bytes.
struct Entry {
  std::string name;
  std::string data;  // as stored
  uint16_t method;   // 0 stored, 8 deflated
  uint32_t size;     // unpacked
};

// A zip archive of the entries, with a comment after its directory.
std::string zip(const std::vector<Entry>& entries, const std::string& comment = "") {
  std::string bytes;
  std::string directory;
  for (const Entry& entry : entries) {
    // Taken before the local header is appended, since the directory entry must point at the start
    // of that header.
    const uint32_t offset = static_cast<uint32_t>(bytes.size());
    // The local header is 30 bytes up to the name. Its two last fields, the name and extra
    // lengths, are the ones entryBytes uses to find the data.
    put32(bytes, 0x04034b50);
    put16(bytes, 20);
    put16(bytes, 0);
    put16(bytes, entry.method);
    put32(bytes, 0);  // time and date
    put32(bytes, 0);  // checksum, which the reader does not check
    put32(bytes, static_cast<uint32_t>(entry.data.size()));
    put32(bytes, entry.size);
    put16(bytes, static_cast<uint32_t>(entry.name.size()));
    put16(bytes, 0);
    bytes += entry.name + entry.data;
    // The directory entry is 46 bytes up to the name. The order and width of these writes place
    // the fields where the reader expects them: method at 10, sizes at 20 and 24, name length at
    // 28, local offset at 42. Directory entries gather in a string of their own because they
    // follow the data of the last entry.
    put32(directory, 0x02014b50);
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, entry.method);
    put32(directory, 0);
    put32(directory, 0);
    put32(directory, static_cast<uint32_t>(entry.data.size()));
    put32(directory, entry.size);
    put16(directory, static_cast<uint32_t>(entry.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, offset);
    directory += entry.name;
  }
  const uint32_t directoryOffset = static_cast<uint32_t>(bytes.size());
  bytes += directory;
  // The end record is 22 bytes plus the comment, with the entry count at offset 10 and the
  // directory offset at 16, where jarMainClass reads them.
  put32(bytes, 0x06054b50);
  put16(bytes, 0);
  put16(bytes, 0);
  put16(bytes, static_cast<uint32_t>(entries.size()));
  put16(bytes, static_cast<uint32_t>(entries.size()));
  put32(bytes, static_cast<uint32_t>(directory.size()));
  put32(bytes, directoryOffset);
  put16(bytes, static_cast<uint32_t>(comment.size()));
  return bytes + comment;
}

TEST(JarFileTest, FindsTheMainClassOfTheManifest) {
  // Placed ahead of the manifest in the first archive, so the reader has to step over one
  // directory entry to reach it.
  const Entry classFile{"com/example/app/Main.class", "\xca\xfe\xba\xbe", 0, 4};
  const std::string deflated(
      "\xf3\x4d\xcc\xcb\x4c\x4b\x2d\x2e\xd1\x0d\x4b\x2d\x2a\xce\xcc\xcf\xb3\x52\x30\xd4\x33\xe0\xe5"
      "\x72"
      "\x2e\x4a\x4d\x2c\x49\x4d\xd1\x75\xaa\x04\x0a\x98\xeb\x19\xe8\x19\x1a\x28\x68\xb8\xa4\x26\x65"
      "\x26"
      "\xe6\x69\xf2\x72\xf9\x26\x66\xe6\xe9\x3a\xe7\x24\x16\x17\x5b\x29\x24\xe7\xe7\xea\xa5\x56\x24"
      "\xe6"
      "\x16\xe4\xa4\xea\x25\x16\x14\xe8\x81\xe4\x78\xb9\x78\xb9\x00",
      87);
  // The size of 89 becomes the limit for inflate, which the unpacked text fills exactly.
  const Entry packed{"META-INF/MANIFEST.MF", deflated, 8,
                     static_cast<uint32_t>(kShortManifest.size())};
  // The lower-case name must match as well, and method 0 returns the bytes without going through
  // inflate.
  const Entry stored{"meta-inf/manifest.mf", kShortManifest, 0,
                     static_cast<uint32_t>(kShortManifest.size())};
  EXPECT_EQ(jarMainClass(zip({classFile, packed})), "com.example.app.Main");
  // The 9-byte comment moves the end record away from the end of the archive, so the backward
  // search has to take nine steps before it finds the signature.
  EXPECT_EQ(jarMainClass(zip({stored}, "a comment")), "com.example.app.Main");
  EXPECT_EQ(jarMainClass(zip({classFile})), "");  // no manifest
}

TEST(JarFileTest, NoZipArchiveIsAFormatError) {
  // These 32 bytes are longer than an end record, so the search runs and finds no signature; the
  // empty string fails earlier, at the size test.
  EXPECT_THROW(jarMainClass("root:x:0:0:root:/root:/bin/bash\n"), FormatError);
  EXPECT_THROW(jarMainClass(""), FormatError);
  std::string cut = zip({{"META-INF/MANIFEST.MF", kShortManifest, 0, 10}});
  cut.erase(0, 4);  // the local header no longer where the directory says
  // The end record is still found, but the directory offset in it is now 4 too high, so the
  // signature test on the first directory entry throws. The declared size of 10 plays no part.
  EXPECT_THROW(jarMainClass(cut), FormatError);
}

TEST(JarFileTest, ReadsTheMainSectionOfAManifest) {
  // The continuation row loses exactly one blank when joined, giving com.example.very.long.Name.
  // In the row with the empty line, reading stops before the second section, so its Main-Class
  // does not count. The row without a line end depends on the last header being judged after the
  // loop.
  const struct {
    const char* manifest;
    const char* mainClass;
  } cases[] = {
      {"Manifest-Version: 1.0\nMain-Class: a.B\n", "a.B"},
      {"main-class:   a.B\r\n", "a.B"},  // any letter case, blanks after the colon
      {"Main-Class: com.example.very\r\n .long.Name\r\n", "com.example.very.long.Name"},
      {"Manifest-Version: 1.0\n\nName: x\nMain-Class: a.B\n", ""},  // not the main section
      {"Main-Class: a.B", "a.B"},                                   // no line end
      {"Manifest-Version: 1.0\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(manifestMainClass(c.manifest), c.mainClass) << c.manifest;
}

}  // namespace
}  // namespace twpack
