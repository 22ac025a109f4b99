/*
 * Checks that the directory reader takes archives built in memory by ZipWriter, and that it
 * answers damaged ones with FormatError. twoMembers() packs one folder and one file into a string,
 * and the tests patch fields at fixed offsets counted from the end record. read() then passes the
 * string to readZipDirectory through a callback that serves slices of it.
 */
#include "zip_directory.h"

#include <gtest/gtest.h>

#include <string>

#include "image/byte_io.h"
#include "zip_writer.h"

namespace twpack {
namespace {

class StringSink : public ZipSink {
 public:
  void write(const char* bytes, size_t count) override { bytes_.append(bytes, count); }
  std::string bytes_;
};

class TextSource : public MemberSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  size_t read(char* buffer, size_t capacity) override {
    const size_t count = text_.copy(buffer, capacity, at_);
    at_ += count;
    return count;
  }
  void restart() override { at_ = 0; }

 private:
  std::string text_;
  size_t at_ = 0;
};

std::string twoMembers() {
  StringSink sink;
  ZipWriter zip(sink);
  zip.addFolder("bin/");
  TextSource java("java java java java");
  zip.addFile("bin/java", true, 19, java);
  zip.finish();
  return sink.bytes_;
}

std::vector<ZipMember> read(const std::string& archive) {
  return readZipDirectory(
      [&archive](uint64_t at, uint32_t count) {
        // substr throws when it starts beyond the end, so such an offset gives an empty string
        // instead.
        return at > archive.size() ? std::string() : archive.substr(at, count);
      },
      archive.size());
}

TEST(ZipDirectoryTest, ReadsPastAnArchiveComment) {
  std::string archive = twoMembers();
  // The last two bytes of the end record are the comment length, so 5 announces the "hello"
  // appended next.
  put16(archive, archive.size() - 2, 5);
  archive += "hello";
  const std::vector<ZipMember> members = read(archive);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_TRUE(members[0].folder());
  const RuntimeContents contents = runtimeContents(members);
  EXPECT_EQ(contents.fileCount, 1u);
  EXPECT_EQ(contents.unpackedSize, 19u);
  EXPECT_EQ(runtimePlatform(contents), "Linux");
}

// Launcher files come from anywhere: a damaged directory is a message.
TEST(ZipDirectoryTest, ADamagedDirectoryIsAFormatError) {
  const std::string good = twoMembers();
  // An end record without a comment is 22 bytes, so this is its offset; the slice from end + 1
  // below leaves 21 bytes, one too few.
  const size_t end = good.size() - 22;
  const struct {
    const char* what;
    std::string archive;
  } cases[] = {
      {"too short", good.substr(end + 1)},
      {"no end record", good.substr(0, end)},
      {"directory beyond the end record",
       [&] {
         std::string a = good;
         put32(a, end + 16, static_cast<uint32_t>(end));
         return a;
       }()},
      {"more members than the directory holds",
       [&] {
         std::string a = good;
         // The total count at offset 10 says 3 while the directory still holds two records.
         put16(a, end + 10, 3);
         return a;
       }()},
      {"a name beyond the directory",
       [&] {
         std::string a = good;
         put16(a, get32(a, end + 16) + 28, 0xFFFF);
         return a;
       }()},
  };
  for (const auto& c : cases) EXPECT_THROW(read(c.archive), FormatError) << c.what;
}

}  // namespace
}  // namespace twpack
