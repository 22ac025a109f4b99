/*
 * Packs small in-memory inputs with ZipWriter and checks the resulting bytes from two sides:
 * through readZipDirectory, and by reading the local headers at their raw offsets. TextSource
 * stands in for files and can change its text on the second reading, which reaches the writer's
 * check on stored members. The remaining tests cover repeatable output, sizes that do not match
 * and the progress counts.
 */
#include "zip_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/byte_io.h"
#include "inflate.h"
#include "zip_directory.h"

namespace twpack {
namespace {

class StringSink : public ZipSink {
 public:
  void write(const char* bytes, size_t count) override { bytes_.append(bytes, count); }
  std::string bytes_;
};

// Gives its text in small pieces; a second reading may give other bytes.
class TextSource : public MemberSource {
 public:
  explicit TextSource(std::string text, std::string second = "")
      : text_(std::move(text)), second_(second.empty() ? text_ : std::move(second)) {}
  size_t read(char* buffer, size_t capacity) override {
    // restart() moves on to the second text; without one given, second_ is a copy of the first.
    const std::string& text = readings_ == 0 ? text_ : second_;
    // At most 1000 bytes a call, so that longer texts take several reads; at the end the remainder
    // is 0, which signals the end of the source.
    const size_t count = std::min({capacity, size_t{1000}, text.size() - at_});
    text.copy(buffer, count, at_);
    at_ += count;
    return count;
  }
  void restart() override {
    ++readings_;
    at_ = 0;
  }

 private:
  std::string text_;
  std::string second_;
  size_t at_ = 0;
  int readings_ = 0;
};

// A fixed seed and wrapping 32-bit arithmetic give the same bytes on every run. They look random
// enough that deflate cannot shrink them, which forces the writer to store the member.
std::string noise(size_t size) {
  std::string bytes;
  uint32_t state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245 + 12345;
    bytes += static_cast<char>(state >> 24);
  }
  return bytes;
}

struct Input {
  std::string name;
  std::string content;  // unused for a folder
  bool executable;
};

// Folders are told from files by the trailing slash, so a name must not be empty.
std::string archiveOf(const std::vector<Input>& inputs) {
  StringSink sink;
  ZipWriter zip(sink);
  for (const Input& input : inputs) {
    if (input.name.back() == '/') {
      zip.addFolder(input.name);
    } else {
      TextSource source(input.content);
      zip.addFile(input.name, input.executable, input.content.size(), source);
    }
  }
  zip.finish();
  EXPECT_EQ(zip.written(), sink.bytes_.size());
  return sink.bytes_;
}

std::vector<ZipMember> directoryOf(const std::string& archive) {
  return readZipDirectory(
      [&archive](uint64_t at, uint32_t count) {
        return at > archive.size() ? std::string() : archive.substr(at, count);
      },
      archive.size());
}

// The inputs cover both outcomes: the repetitive java file and the 23-byte text shrink and are
// deflated, while the empty file, the noise and the two-byte file gain nothing and are stored.
const std::vector<Input> kRuntime = {
    {"bin/", "", false},
    {"bin/java", std::string(5000, 'x') + "java", true},
    {"lib/", "", false},
    {"lib/empty", "", false},
    {"lib/modules", noise(70000), false},
    {"lib/tiny", "ab", false},
    {"lib/\xc3\xa9t\xc3\xa9.txt", "caf\xc3\xa9 caf\xc3\xa9 caf\xc3\xa9 caf\xc3\xa9", false},
};

TEST(ZipWriterTest, EveryMemberReadsBackFromItsLocalHeader) {
  const std::string archive = archiveOf(kRuntime);
  const std::vector<ZipMember> members = directoryOf(archive);
  ASSERT_EQ(members.size(), kRuntime.size());
  struct Expected {
    uint16_t method;
    uint32_t mode;
  };
  // In the order of kRuntime; method 0 is stored and 8 is deflated.
  const Expected expected[] = {{0, 040755},  {8, 0100755}, {0, 040755}, {0, 0100644},
                               {0, 0100644}, {0, 0100644}, {8, 0100644}};
  for (size_t i = 0; i < members.size(); ++i) {
    const ZipMember& member = members[i];
    const Input& input = kRuntime[i];
    SCOPED_TRACE(input.name);
    EXPECT_EQ(member.name, input.name);
    EXPECT_EQ(member.method, expected[i].method);
    EXPECT_EQ(member.mode, expected[i].mode);
    EXPECT_EQ(member.flags, 0x0800);  // UTF-8 names, no data descriptor
    EXPECT_EQ(member.size, input.content.size());
    if (member.method == 8) {
      EXPECT_LT(member.compressedSize, member.size);
    }
    // The local header repeats the directory's fields, and its data is the
    // content.
    const uint64_t local = member.localOffset;
    // The offsets below count from this signature. The fixed part of a local header is 30 bytes,
    // followed by the name and then, with no extra field, the data.
    ASSERT_EQ(get32(archive, local), 0x04034b50u);
    EXPECT_EQ(get16(archive, local + 6), member.flags);
    EXPECT_EQ(get16(archive, local + 8), member.method);
    EXPECT_EQ(get16(archive, local + 10), 0);       // 00:00
    EXPECT_EQ(get16(archive, local + 12), 0x0021);  // 1980-01-01
    EXPECT_EQ(get32(archive, local + 14), member.crc);
    EXPECT_EQ(get32(archive, local + 18), member.compressedSize);
    EXPECT_EQ(get32(archive, local + 22), member.size);
    EXPECT_EQ(archive.substr(local + 30, get16(archive, local + 26)), input.name);
    EXPECT_EQ(get16(archive, local + 28), 0);  // no extra field
    const std::string data = archive.substr(local + 30 + input.name.size(), member.compressedSize);
    EXPECT_EQ(member.method == 8 ? inflate(data, member.size) : data, input.content);
  }
  // Made by Unix 3.0; the end record counts every member and has no comment.
  EXPECT_EQ(get16(archive, get32(archive, archive.size() - 6) + 4), 0x031E);
  // In a 22-byte end record, 12 bytes before the end is offset 10, the total member count;
  // likewise 6 before the end is offset 16, the directory's start.
  EXPECT_EQ(get16(archive, archive.size() - 12), kRuntime.size());
  EXPECT_EQ(get16(archive, archive.size() - 2), 0);
}

TEST(ZipWriterTest, TheSameMembersGiveTheSameBytes) {
  EXPECT_EQ(archiveOf(kRuntime), archiveOf(kRuntime));
  std::vector<Input> changed = kRuntime;
  // The mode is written to the central directory alone, so this one flag changes the archive there
  // and nowhere else.
  changed[1].executable = false;
  EXPECT_NE(archiveOf(changed), archiveOf(kRuntime));
}

TEST(ZipWriterTest, ASourceThatDiffersFromItsSizeIsRefused) {
  struct Case {
    const char* what;
    std::string first;
    std::string second;
    uint64_t size;
  };
  const std::string random = noise(3000);
  // The first two cases fail in the first reading: 3 bytes are not 4, and 5 exceed 4. The noise is
  // stored and so read again: the third case keeps the length at 3000 and leaves the checksum to
  // tell, the fourth reaches 3001.
  const Case cases[] = {
      {"shorter than declared", "abc", "", 4},
      {"longer than declared", "abcde", "", 4},
      // Stored members are read twice; the second reading must match.
      {"changed between readings", random, noise(2999) + "!", 3000},
      {"grew between readings", random, random + "!", 3000},
  };
  for (const Case& c : cases) {
    StringSink sink;
    ZipWriter zip(sink);
    TextSource source(c.first, c.second);
    EXPECT_THROW(zip.addFile("f", false, c.size, source), FormatError) << c.what;
  }
}

TEST(ZipWriterTest, ProgressCountsTheBytesRead) {
  StringSink sink;
  ZipWriter zip(sink);
  std::vector<uint64_t> seen;
  zip.setProgress([&seen](uint64_t done) { seen.push_back(done); });
  TextSource first(std::string(2500, 'a'));
  zip.addFile("a", false, 2500, first);
  TextSource second(noise(1500));
  zip.addFile("b", false, 1500, second);  // stored: its second reading is not counted
  // The count runs on across members: 2500 bytes arrive as 1000, 1000 and 500, then 1500 as 1000
  // and 500. The read that returns 0 is not reported.
  EXPECT_EQ(seen, (std::vector<uint64_t>{1000, 2000, 2500, 3500, 4000}));
}

}  // namespace
}  // namespace twpack
