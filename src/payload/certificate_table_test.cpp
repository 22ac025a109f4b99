/*
 * Builds launcher images in memory, signs or damages them, and checks where `payloadEnd` and the
 * launcher's own index readers then find the payload. `launcherImage` gives the unsigned bytes,
 * `signedCopy` puts a certificate table behind them, and the tests patch header or certificate
 * fields to break one condition at a time. `payloadEndOf` asks the parser directly on memory,
 * while `readBack` takes the same bytes through a file on disk, so the two results can be
 * compared. A rejected table shows as a payload end equal to the whole file size.
 */
#include "payload/certificate_table.h"

#include <gtest/gtest.h>

#include <string>

#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "payload/testing/payload_support.h"

namespace tw {
namespace {

using testing_support::Bytes;
using testing_support::imageHeaders;
using testing_support::putLittleEndian;
using testing_support::setSecurityDirectory;
using testing_support::signedCopy;
using testing_support::tempPath;
using testing_support::writeFile;

// Differs from the -2 that `ReadBack` starts with, so a kind that was not read cannot pass for
// this one.
const uint8_t kKind = 3;

// Image headers, one embedded file, its index, the kind byte and the
// trailer.
std::string launcherImage(bool pe32Plus = false) {
  const std::string headers = imageHeaders(pe32Plus);
  // Offsets are file positions counted from the start of the image, so the content begins at the
  // headers' size and the index 9 bytes later.
  const auto fileOffset = static_cast<uint32_t>(headers.size());
  const std::string content = "app bytes";
  const auto indexOffset = static_cast<uint32_t>(fileOffset + content.size());
  Bytes file;
  file.text(headers).text(content).u32(1);
  file.entryHead(kApplicationArchive, 0, static_cast<uint32_t>(content.size()), fileOffset,
                 "app.jar");
  file.u8(0).u8(kKind).trailer(indexOffset);
  return file.str();
}

uint64_t payloadEndOf(const std::string& bytes) {
  MemoryReader reader{String(bytes)};
  return payloadEnd(reader, bytes.size());
}

// The starting values are ones that no successful read gives here, so a field that a reader leaves
// alone fails the comparison.
struct ReadBack {
  bool found = false;
  int32_t entries = -1;
  int32_t kind = -2;
};

// What the launcher's own readers make of the file.
ReadBack readBack(const std::string& bytes) {
  const std::string path = tempPath("launcher.exe");
  writeFile(path, bytes);
  ReadBack result;
  FileIndex index;
  RunContext context;
  index.readIndexOf(context, String(path.c_str()), true);
  result.found = index.payloadFound();
  result.entries = index.entryCount();
  result.kind = launcherKind(path.c_str());
  std::remove(path.c_str());
  return result;
}

TEST(CertificateTableTest, PayloadIsFoundInFrontOfTheTableAfterUpToSevenZeroBytes) {
  for (bool pe32Plus : {false, true}) {
    const std::string unsignedFile = launcherImage(pe32Plus);
    // With 3 zero bytes, for example, the table starts at the unsigned size plus 3; `payloadEnd`
    // strips the 3 zeros and returns the unsigned size again.
    for (uint32_t padding = 0; padding <= kMaxCertificatePadding; ++padding) {
      const std::string file = signedCopy(unsignedFile, padding, 64, pe32Plus);
      EXPECT_EQ(payloadEndOf(file), unsignedFile.size()) << pe32Plus << " " << padding;
      const ReadBack read = readBack(file);
      EXPECT_TRUE(read.found) << pe32Plus << " " << padding;
      EXPECT_EQ(read.entries, 1) << pe32Plus << " " << padding;
      EXPECT_EQ(read.kind, kKind) << pe32Plus << " " << padding;
    }
  }
}

TEST(CertificateTableTest, UnsignedFilesEndWhereTheyEnd) {
  const std::string unsignedFile = launcherImage();
  EXPECT_EQ(payloadEndOf(unsignedFile), unsignedFile.size());
  const ReadBack read = readBack(unsignedFile);
  EXPECT_TRUE(read.found);
  EXPECT_EQ(read.kind, kKind);
}

// A security directory that does not name a whole table at the end, with
// the payload in front of it, is ignored: the file reads from its end.
TEST(CertificateTableTest, DirectoriesThatDoNotNameATableAtTheEndAreIgnored) {
  const std::string launcher = launcherImage();
  const std::string signedFile = signedCopy(launcher, 0);
  const auto tableOffset = static_cast<uint32_t>(launcher.size());
  const auto size = static_cast<uint32_t>(signedFile.size());

  std::string sizeBeyondFile = signedFile;
  // The directory now ends at the table's start plus 65, which must equal the file size to count.
  setSecurityDirectory(sizeBeyondFile, tableOffset, 65);
  std::string offsetBeyondFile = signedFile;
  setSecurityDirectory(offsetBeyondFile, size + 8, 64);
  std::string sumWraps = signedFile;
  // In 32 bits 0xFFFFFFF0 + size + 0x10 wraps to exactly the file size and would look like a whole
  // table; in 64 bits the sum is 2^32 too large and is rejected.
  setSecurityDirectory(sumWraps, 0xFFFFFFF0u, size + 0x10);
  std::string inHeaders = signedFile;
  // Offset 0 plus the whole size does end at the file's end, so the comparison with the end of the
  // headers has to reject this one.
  setSecurityDirectory(inHeaders, 0, size);
  // A table that starts at the index and so covers the trailer.
  std::string overPayload = signedFile;
  const auto indexOffset = static_cast<uint32_t>(imageHeaders().size() + 9);  // behind "app bytes"
  setSecurityDirectory(overPayload, indexOffset, size - indexOffset);
  // Gives the false table a certificate length that fits, so it passes the earlier checks and
  // fails because no trailer lies in front of it.
  putLittleEndian(overPayload, indexOffset, size - indexOffset, 4);
  // At most seven zeros are stripped, so the eighth is taken for the trailer's last byte and the
  // identification no longer matches.
  std::string eightZeros = signedCopy(launcher, 8);
  std::string longCertificate = signedFile;
  putLittleEndian(longCertificate, tableOffset, 65, 4);
  std::string emptyCertificate = signedFile;
  putLittleEndian(emptyCertificate, tableOffset, 0, 4);
  std::string fewDirectories = signedFile;
  // The security directory has index 4, so a count of 4 (indexes 0 to 3) leaves it out.
  putLittleEndian(fewDirectories, testing_support::kTestOptionalHeader + 92, 4, 4);
  std::string shortOptionalHeader = signedFile;
  // The size becomes 96 + 32 = 128 bytes, which is just where the security entry starts; its 8
  // bytes need 136.
  putLittleEndian(shortOptionalHeader, testing_support::kTestPeOffset + 4 + 16, 96 + 4 * 8, 2);
  std::string notPe = signedFile;
  notPe[testing_support::kTestPeOffset] = 'X';
  std::string unknownMagic = signedFile;
  putLittleEndian(unknownMagic, testing_support::kTestOptionalHeader, 0x107, 2);
  // The trailer in front of the table names an index inside the table.
  Bytes behind;
  // Adds up the headers, "filler", the entry count, the kind byte and the trailer, which is the
  // table's position when there is no padding.
  const auto tableStart = static_cast<uint32_t>(imageHeaders().size() + 6 + 4 + 1 + 8);
  behind.text(imageHeaders()).text("filler").u32(0).u8(kKind).trailer(tableStart);
  const std::string indexInTable = signedCopy(behind.str(), 0);
  // A signed stub with a payload added afterwards: the payload is at the
  // end, as in any unsigned file.
  const std::string signedStub = signedCopy(imageHeaders(), 0);
  Bytes stubPayload;
  // The directory still names the stub's table, but that ends before the file does, so the trailer
  // at the end counts.
  stubPayload.text(signedStub).u32(0).u8(kKind).trailer(static_cast<uint32_t>(signedStub.size()));

  const struct {
    const char* name;
    std::string bytes;
    bool found;
  } cases[] = {
      {"size beyond the file", sizeBeyondFile, false},
      {"offset beyond the file", offsetBeyondFile, false},
      {"offset and size wrap around", sumWraps, false},
      {"table over the headers", inHeaders, false},
      {"table over the payload", overPayload, false},
      {"eight zero bytes of padding", eightZeros, false},
      {"certificate longer than the table", longCertificate, false},
      {"certificate of length 0", emptyCertificate, false},
      {"no security directory in the count", fewDirectories, false},
      {"optional header too short", shortOptionalHeader, false},
      {"no PE signature", notPe, false},
      {"unknown optional header", unknownMagic, false},
      {"index named inside the table", indexInTable, false},
      {"payload behind a signed stub", stubPayload.str(), true},
      {"headers only", imageHeaders(), false},
      {"MZ alone", "MZ", false},
      {"empty file", "", false},
  };
  for (const auto& c : cases) {
    // The whole size is expected even for the stub with a payload, because there the trailer
    // really is at the end.
    EXPECT_EQ(payloadEndOf(c.bytes), c.bytes.size()) << c.name;
    if (c.bytes.size() < 8) continue;  // too short for the index reader
    const ReadBack read = readBack(c.bytes);
    EXPECT_EQ(read.found, c.found) << c.name;
  }
}

TEST(CertificateTableTest, DirectoryIsReadFromBothImageKinds) {
  for (bool pe32Plus : {false, true}) {
    std::string headers = imageHeaders(pe32Plus);
    MemoryReader unsignedReader{String(headers)};
    CertificateTable table;
    EXPECT_FALSE(certificateDirectory(unsignedReader, table)) << pe32Plus;
    // The position lies outside these bare headers and is still returned, since
    // `certificateDirectory` does not compare it with the file.
    setSecurityDirectory(headers, 0x1234, 0x88, pe32Plus);
    MemoryReader signedReader{String(headers)};
    ASSERT_TRUE(certificateDirectory(signedReader, table)) << pe32Plus;
    EXPECT_EQ(table.offset, 0x1234u);
    EXPECT_EQ(table.size, 0x88u);
  }
  // Starts with the right two letters but has 15 bytes, too few to hold the header offset at 0x3C.
  MemoryReader text{String("MZ stub program")};
  CertificateTable table;
  EXPECT_FALSE(certificateDirectory(text, table));
}

}  // namespace
}  // namespace tw
