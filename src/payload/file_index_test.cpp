/*
 * Checks the reading of the file index at two levels: readEntries on index bytes held in memory,
 * and readIndexOf or readIndex on whole launcher files written to a temporary path. The files are
 * put together field by field, so a test can damage one field and expect the message that belongs
 * to it. Most file tests delete their file before looking at the results, which works because the
 * entries are held in memory after the read. The last tests guard against entries that share one
 * region and against randomly damaged files.
 */
#include "payload/file_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/exceptions.h"
#include "core/run_context.h"
#include "payload/file_layout.h"
#include "payload/testing/payload_support.h"

namespace tw {
namespace {

using testing_support::Bytes;
using testing_support::RunLogCapture;
using testing_support::tempPath;
using testing_support::writeFile;

// A launcher file: image bytes, then the given index, a kind byte and the
// trailer naming the index.
std::string launcherWith(const std::string& image, const Bytes& index, uint8_t kind = 0) {
  // The index starts directly behind the image, so the image's size is the index offset in the
  // trailer. With the image "MZ" the trailer names offset 2. A caller that embeds files has to
  // append their bytes to the image first.
  Bytes file;
  file.text(image).text(index.str()).u8(kind).trailer(static_cast<uint32_t>(image.size()));
  return file.str();
}

// Gives the message of the LauncherException that the read throws, or an empty string when the
// read succeeds. Exceptions of other types pass through and fail the calling test.
std::string failureOf(RunContext& context, FileIndex& index, const std::string& path,
                      bool withTagFiles = false) {
  try {
    index.readIndexOf(context, String(path.c_str()), withTagFiles);
  } catch (const LauncherException& failure) {
    return failure.message().str();
  }
  return "";
}

TEST(FileIndexTest, ReadsTheExampleIndex) {
  // The offsets are running sums: 274432, then 274606 behind the 174 bytes of the first file,
  // 276706, 277006 and 277256. The index itself follows at 282256, the size the image has grown
  // to.
  RunContext context;
  // Five files back to back behind a program image of 274,432 bytes.
  const uint32_t imageEnd = 274432;
  const struct {
    uint32_t type;
    uint32_t length;
    const char* name;
  } files[] = {{0, 174, "instructions.txt"},
               {5, 2100, "Verify.jar"},
               {2, 300, "launch.txt"},
               {1, 250, "jvm1.txt"},
               {6, 5000, "app.jar"}};
  std::string image(imageEnd, 'M');
  Bytes indexBytes;
  indexBytes.u32(5);
  uint32_t offset = imageEnd;
  for (uint32_t id = 0; id < 5; ++id) {
    // The u8(0) behind each head is the compressed flag; without it the next entry's type byte
    // would be taken for the flag.
    indexBytes.entryHead(files[id].type, id, files[id].length, offset, files[id].name).u8(0);
    image.append(files[id].length, 'x');
    offset += files[id].length;
  }
  // Pins the byte layout independently of the reader: count 5, type 0, id 0, length 174 (0xAE),
  // offset 274432 (0x00043000) and name length 16 (0x10) take 4 + 1 + 4 + 4 + 4 + 2 = 19 bytes.
  // The explicit length keeps the string from ending at its first zero byte.
  EXPECT_EQ(indexBytes.str().substr(0, 19),
            std::string("\0\0\0\x05\0\0\0\0\0\0\0\0\xAE\0\x04\x30\0\0\x10", 19));
  const std::string path = tempPath("example.exe");
  writeFile(path, launcherWith(image, indexBytes, 1));

  RunLogCapture log{context};
  FileIndex index;
  index.readIndexOf(context, String(path.c_str()), false);
  std::remove(path.c_str());

  ASSERT_EQ(index.entryCount(), 5);
  EXPECT_TRUE(index.indexRead());
  EXPECT_TRUE(index.payloadFound());
  offset = imageEnd;
  for (int32_t i = 0; i < 5; ++i) {
    const FileIndexEntry& entry = *index.entryAt(i);
    EXPECT_EQ(entry.type(), static_cast<int32_t>(files[i].type));
    EXPECT_EQ(entry.id(), i);
    EXPECT_EQ(entry.offset(), offset);
    EXPECT_EQ(entry.length(), files[i].length);
    EXPECT_EQ(entry.name(), files[i].name);
    EXPECT_FALSE(entry.compressed());
    // Entries of types 0, 1 and 2 are present, but the read was asked not to parse tag files, so
    // none may hold one.
    EXPECT_EQ(entry.tagFile(), nullptr);
    offset += files[i].length;
  }
  const std::string text = log.text();
  // The expected text runs on into the second entry, which shows that the messages follow each
  // other without a separator line between them.
  const std::string first =
      "------------------\n"
      "file type: 0\n  file id: 0\n  length: 174\n  offset: 274432\n"
      "  file name: instructions.txt\n"
      "file type: 5\n";
  EXPECT_EQ(text.substr(0, first.size()), first);
  size_t messages = 0;
  // Counts the logged entries by their first label; searching on from at + 1 keeps the loop from
  // finding the same place again.
  for (size_t at = text.find("file type: "); at != std::string::npos;
       at = text.find("file type: ", at + 1)) {
    ++messages;
  }
  EXPECT_EQ(messages, 5u);
}

// One damaged index, the message its read must fail with, and the number of complete entries that
// must remain in the list afterwards.
struct EntryFailure {
  const char* name;
  Bytes index;
  const char* message;
  int32_t entriesKept;
};

// The first 17 bytes of a valid entry, up to and including its name "ab". The compressed flag is
// left out so that each user can choose it, or end the bytes there.
Bytes entryStart() { return Bytes().u8(0).u32(7).u32(10).u32(20).u16(2).text("ab"); }

// The rows follow the order of the fields and mostly stop part of the way through one, for example
// two bytes where the count needs four. The name length 0x8000 is refused because it turns
// negative as a signed 16-bit value. In the last two rows the first entry is complete, so it is
// kept while the second one fails.
const EntryFailure kEntryFailures[] = {
    {"no count", Bytes().u16(0), "Unable to read the file count.", 0},
    {"no type byte", Bytes().u32(1), "Invalid file type in file index.", 0},
    {"type 10", Bytes().u32(1).u8(10), "Invalid file type in file index.", 0},
    {"type 255", Bytes().u32(1).u8(255), "Invalid file type in file index.", 0},
    {"cut inside the id", Bytes().u32(1).u8(0).u16(0), "Unable to load file id.", 0},
    {"cut inside the length", Bytes().u32(1).u8(0).u32(1).u8(0), "Unable to load file length.", 0},
    {"cut inside the offset", Bytes().u32(1).u8(0).u32(1).u32(2).u16(0).u8(0),
     "Unable to load offset to file bytes.", 0},
    {"cut inside the name length", Bytes().u32(1).u8(0).u32(1).u32(2).u32(3).u8(0),
     "Unable to load the string value.", 0},
    {"name length of 32768 or more", Bytes().u32(1).u8(0).u32(1).u32(2).u32(3).u16(0x8000),
     "Unable to load the string value.", 0},
    {"cut inside the decompressed count", Bytes().u32(1).text(entryStart().str()).u8(1).u16(0),
     "Unable to load decompressed file count.", 0},
    {"cut inside the decompressed size", Bytes().u32(1).text(entryStart().str()).u8(1).u32(4).u8(0),
     "Unable to load decompressed size.", 0},
    {"second entry missing", Bytes().u32(2).text(entryStart().str()).u8(0),
     "Invalid file type in file index.", 1},
    {"second entry cut in its id", Bytes().u32(2).text(entryStart().str()).u8(0).u8(3).u8(0),
     "Unable to load file id.", 1},
};

class EntryFailureTest : public testing::TestWithParam<EntryFailure> {};

TEST_P(EntryFailureTest, FailsWithTheFieldMessage) {
  const EntryFailure& c = GetParam();
  MemoryReader stream{String(c.index.str())};
  FileIndex index;
  try {
    // The bytes hold only an index, without image or trailer, so it is read from offset 0.
    index.readEntries(stream, 0);
    FAIL() << c.name << ": no exception";
  } catch (const LauncherException& failure) {
    EXPECT_EQ(failure.message(), c.message) << c.name;
  }
  // An entry joins the list only after all its fields were read, so the entry that failed is not
  // counted.
  EXPECT_EQ(index.entryCount(), c.entriesKept) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, EntryFailureTest, testing::ValuesIn(kEntryFailures));

// Covers short or odd input that must not throw. The count 0x80000001 is negative as a signed
// 32-bit number, so the loop over the entries never starts and the byte behind the count stays
// unread.
TEST(FileIndexTest, ReadsEntriesThatEndAtTheirName) {
  struct {
    const char* name;
    Bytes index;
    int32_t count;
  } cases[] = {
      {"count 0", Bytes().u32(0), 0},
      {"count with the top bit set", Bytes().u32(0x80000001u).u8(0), 0},
      {"cut right after the name", Bytes().u32(1).text(entryStart().str()), 1},
  };
  for (auto& c : cases) {
    MemoryReader stream{String(c.index.str())};
    FileIndex index;
    index.readEntries(stream, 0);
    EXPECT_EQ(index.entryCount(), c.count) << c.name;
    // Only the row cut behind the name yields an entry; the other two have nothing at position 0
    // to look at.
    if (index.entryCount() == 1) {
      EXPECT_FALSE(index.entryAt(0)->compressed()) << c.name;
    }
  }
}

// Three entries in a row show that the reader takes exactly as many bytes as the flag calls for.
// If it took the two extra numbers for the flag 2 as well, it would swallow the start of the third
// entry.
TEST(FileIndexTest, CompressedFlagDecidesTheEntrySize) {
  Bytes bytes;
  bytes.u32(3)
      .entryHead(6, 1, 100, 200, "app.jar")
      .u8(1)
      .u32(12)
      .u32(40960)
      .entryHead(3, 2, 5, 300, "cp.jar")
      .u8(2)  // 2 is not compressed: no extra fields
      .entryHead(4, 0xFFFFFFFFu, 0, 0, "")
      .u8(0);
  MemoryReader stream{String(bytes.str())};
  FileIndex index;
  index.readEntries(stream, 0);
  ASSERT_EQ(index.entryCount(), 3);
  const FileIndexEntry& app = *index.entryAt(0);
  EXPECT_TRUE(app.compressed());
  EXPECT_EQ(app.decompressedFileCount(), 12u);
  EXPECT_EQ(app.decompressedSize(), 40960u);
  // Type, id, length, offset, name length and flag take 16 bytes, "app.jar" takes 7 and the two
  // decompressed numbers take 8, which makes 31.
  EXPECT_EQ(app.encodedSize(), 16u + 7u + 8u);
  const FileIndexEntry& classpath = *index.entryAt(1);
  EXPECT_FALSE(classpath.compressed());
  EXPECT_EQ(classpath.name(), "cp.jar");
  // An id with all its bits set reads as -1, since ids are kept as signed numbers.
  EXPECT_EQ(index.entryAt(2)->id(), -1);
  EXPECT_EQ(index.entryAt(2)->name(), "");
}

TEST(FileIndexTest, NameStopsAfterALineFeedAndEndsAtAZeroByte) {
  Bytes bytes;
  // The line feed ends the name early; the byte after it is the compressed
  // flag. A zero byte only ends the name: all its bytes are read.
  bytes.u32(2).entryHead(0, 1, 2, 3, "ab\nX").entryHead(0, 2, 2, 3, std::string("cd\0ef", 5)).u8(0);
  MemoryReader stream{String(bytes.str())};
  FileIndex index;
  index.readEntries(stream, 0);
  ASSERT_EQ(index.entryCount(), 2);
  EXPECT_EQ(index.entryAt(0)->name(), "ab");
  // The declared name length is 4, but reading stops at the line feed, so 'X' is taken as the
  // flag. It differs from the flag's value, and no separate flag byte was written for this entry.
  EXPECT_FALSE(index.entryAt(0)->compressed());
  EXPECT_EQ(index.entryAt(1)->name(), "cd");
  // The right id here shows that the first entry ended exactly at 'X' and that the second was read
  // from its proper start.
  EXPECT_EQ(index.entryAt(1)->id(), 2);
}

TEST(FileIndexTest, IndexOffsetBeyondTwoGibIsRefused) {
  // The bytes are a valid empty index, so only the offset can cause the failure. As a signed
  // number 0x80000000 is negative, which is refused before any seek.
  MemoryReader stream{String(Bytes().u32(0).str())};
  FileIndex index;
  try {
    index.readEntries(stream, 0x80000000u);
    FAIL();
  } catch (const LauncherException& failure) {
    EXPECT_EQ(failure.message(), "Invalid file index offset.");
  }
}

TEST(FileIndexTest, NumberReadersNeedAllTheirBytes) {
  // The two reads follow each other in the same stream, which checks the byte order and also that
  // the first takes exactly four bytes.
  MemoryReader full{String(Bytes().u32(0x01020304).u16(0xA0B0).str())};
  EXPECT_EQ(readUInt32BE(full, "m"), 0x01020304u);
  EXPECT_EQ(readUInt16BE(full, "m"), 0xA0B0u);
  MemoryReader cut{String(std::string("\x01\x02\x03", 3))};
  EXPECT_THROW(readUInt32BE(cut, "m"), LauncherException);
  MemoryReader one{String(std::string("\x01", 1))};
  EXPECT_THROW(readUInt16BE(one, "m"), LauncherException);
}

// Runs the damage through the whole file path, from opening the file to reading the first entry.
// Seven bytes are one too few for the trailer's two 32-bit values. The offset 5000 is only noticed
// when the count is read, so it gives the count's message and not that of an invalid offset.
TEST(FileIndexTest, FileLevelFailures) {
  RunContext context;
  const Bytes badType = Bytes().u32(1).u8(10);
  const struct {
    const char* name;
    std::string file;  // empty: no file at all
    const char* message;
  } cases[] = {
      {"missing file", "", "Cannot open launcher file."},
      {"shorter than the trailer", "abcdefg", "Invalid launcher format."},
      {"index offset beyond 2 GiB", Bytes().text("MZ").trailer(0x80000000u).str(),
       "Invalid file index offset."},
      {"index offset beyond the end", Bytes().text("MZ").trailer(5000).str(),
       "Unable to read the file count."},
      {"bad type", launcherWith("MZ", badType), "Invalid file type in file index."},
  };
  for (const auto& c : cases) {
    const std::string path = tempPath("launcher.exe");
    // Removes what an earlier run may have left at this path; otherwise the missing file case
    // would find a file to open.
    std::remove(path.c_str());
    if (!c.file.empty()) writeFile(path, c.file);
    FileIndex index;
    EXPECT_EQ(failureOf(context, index, path), c.message) << c.name;
    EXPECT_FALSE(index.indexRead()) << c.name;
    std::remove(path.c_str());
  }
}

TEST(FileIndexTest, FileWithoutIdentificationHasAnEmptyIndexAndLogsNothing) {
  RunContext context;
  const std::string path = tempPath("plain.exe");
  // The trailer carries a different identification value, so the bytes in front of it are not read
  // as entries. Such a file still counts as read successfully, even though tag files were asked
  // for.
  writeFile(path, Bytes().text("MZ program").u32(1).u8(0).trailer(2, 0xCA82CA83u).str());
  RunLogCapture log{context};
  FileIndex index;
  index.readIndexOf(context, String(path.c_str()), true);
  std::remove(path.c_str());
  EXPECT_TRUE(index.indexRead());
  EXPECT_FALSE(index.payloadFound());
  EXPECT_EQ(index.entryCount(), 0);
  // The entries are logged only for a file with a payload, so here the log file must not even come
  // into being.
  EXPECT_FALSE(log.exists());
}

TEST(FileIndexTest, ReadsTheRunningLauncherOnceOnly) {
  const std::string path = tempPath("own.exe");
  writeFile(path, launcherWith("MZ", Bytes().u32(1).entryHead(7, 3, 0, 2, "inner.exe").u8(0)));
  RunContext context;
  // readIndex takes its path from the settings of the context, unlike readIndexOf, which is given
  // one.
  context.settings.launcherPath = String(path.c_str());
  FileIndex index;
  index.readIndex(context, false);
  std::remove(path.c_str());
  index.readIndex(context, true);  // returns at once: the file is gone and nothing is parsed
  ASSERT_EQ(index.entryCount(), 1);
  EXPECT_EQ(index.entryAt(0)->name(), "inner.exe");
}

// The index read notes the kind byte, so that the launch asks no more of
// the file (here gone by then); it is the byte launcherKind reads, also in
// a file without a payload.
TEST(FileIndexTest, ReadingTheOwnIndexNotesTheKindByte) {
  // The last row puts the byte 5 directly in front of a trailer with another identification value.
  // The kind byte is read before that value is looked at, so it must be noted there too.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"console", launcherWith("MZ", Bytes().u32(0), 0)},
      {"windowed", launcherWith("MZ", Bytes().u32(0), 1)},
      {"wizard", launcherWith("MZ", Bytes().u32(1).entryHead(7, 3, 0, 2, "in.exe").u8(0), 2)},
      {"no payload", Bytes().text("MZ program").u32(1).u8(5).trailer(2, 0xCA82CA83u).str()},
  };
  for (const auto& c : cases) {
    const std::string path = tempPath("kind.exe");
    writeFile(path, c.bytes);
    // Has to run while the file still exists, since it reads the byte from the file by itself.
    const int32_t expected = launcherKind(path.c_str());
    RunContext context;
    context.settings.launcherPath = String(path.c_str());
    FileIndex index;
    index.readIndex(context, false);
    std::remove(path.c_str());
    // Without this check two failed reads, both giving -1, would pass as equal.
    EXPECT_NE(expected, -1) << c.name;
    EXPECT_EQ(index.kindByte(), expected) << c.name;
    // The file is gone by now, so the right answer can only come from the value that readIndex
    // left in the context.
    EXPECT_EQ(ownLauncherKind(context), expected) << c.name;
  }
}

TEST(FileIndexTest, FailedReadKeepsEntriesButCountsAsUnread) {
  RunContext context;
  const std::string path = tempPath("cut.exe");
  // The count promises three entries, but behind the first complete one comes the type 10, which
  // ends the read with one entry in the list.
  writeFile(path, launcherWith("MZ", Bytes().u32(3).entryHead(3, 1, 0, 2, "a.jar").u8(0).u8(10)));
  FileIndex index;
  EXPECT_EQ(failureOf(context, index, path), "Invalid file type in file index.");
  EXPECT_FALSE(index.indexRead());
  ASSERT_EQ(index.entryCount(), 1);
  // A second attempt reads afresh instead of adding the entries again.
  EXPECT_EQ(failureOf(context, index, path), "Invalid file type in file index.");
  EXPECT_EQ(index.entryCount(), 1);
  std::remove(path.c_str());
}

// Builds a launcher file with four embedded files behind an image of 8 bytes. The type of each
// file also serves as its id, and the jar stands between the tag files, so a parser that did not
// go to each entry's own offset would run into it.
std::string payloadWithTagFiles(const std::string& instructions) {
  const std::string image = "MZ image";
  const std::string descriptor = "JVM_VERSION_MIN: 1.8\n";
  const std::string jar = "PK\x03\x04 not a tag file: no colon\n";
  const std::string launch = "DESC:  My App\nCMD:\n  java\n  -jar\n/:\n";
  std::string body = image;
  Bytes index;
  index.u32(4);
  for (const auto& [type, text, name] :
       {std::tuple{0u, instructions, "instructions.txt"}, std::tuple{1u, descriptor, "jvm.txt"},
        std::tuple{6u, jar, "app.jar"}, std::tuple{2u, launch, "launch.txt"}}) {
    // The offset is the size of the body before the text is added, so the text must be appended
    // only after its entry is written. The instructions thus start at offset 8.
    index
        .entryHead(type, type, static_cast<uint32_t>(text.size()),
                   static_cast<uint32_t>(body.size()), name)
        .u8(0);
    body += text;
  }
  Bytes file;
  file.text(body).text(index.str()).u8(0).trailer(static_cast<uint32_t>(body.size()));
  return file.str();
}

TEST(FileIndexTest, ParsesEveryEmbeddedTagFileInPlace) {
  RunContext context;
  const std::string path = tempPath("tags.exe");
  writeFile(path, payloadWithTagFiles("INSTRUCTIONS:\n  INITIALIZE_UI\n  FIND_JVM\n/:\n"));
  FileIndex index;
  index.readIndexOf(context, String(path.c_str()), true);
  std::remove(path.c_str());
  ASSERT_EQ(index.entryCount(), 4);
  ASSERT_NE(index.entryAt(0)->tagFile(), nullptr);
  EXPECT_EQ(index.entryAt(0)->tagFile()->valueCount("INSTRUCTIONS"), 2);
  EXPECT_EQ(index.entryAt(0)->tagFile()->sourceName(), "instructions.txt");
  EXPECT_EQ(index.entryAt(1)->tagFile()->value("JVM_VERSION_MIN"), "1.8");
  // The jar is of type 6, which is not a tag file type, so it is listed in the index but not
  // parsed.
  EXPECT_EQ(index.entryAt(2)->tagFile(), nullptr);
  // Values are counted from 0, so 1 asks for the second line of the CMD block.
  EXPECT_EQ(index.entryAt(3)->tagFile()->value("CMD", 1), "-jar");
  EXPECT_EQ(index.entryAt(3)->tagFile()->valueCount("DESC"), 1);
}

TEST(FileIndexTest, SyntaxErrorInAnEmbeddedTagFileFailsTheLoad) {
  RunContext context;
  const std::string path = tempPath("broken.exe");
  writeFile(path, payloadWithTagFiles("INSTRUCTIONS:  x\nINITIALIZE_UI\n"));
  RunLogCapture log{context};
  FileIndex withTags;
  const std::string message =
      "Syntax error in instructions.txt at line 2 ==> Missing colon at the end of the tag name.";
  EXPECT_EQ(failureOf(context, withTags, path, true), message);
  // The syntax error has to be written to the log as well as thrown on with the same text.
  EXPECT_NE(log.text().find("ERROR: " + message + "\n"), std::string::npos);
  EXPECT_FALSE(withTags.indexRead());
  // The same file reads without complaint when its tag files are left alone, so the index itself
  // is sound and the failure came from the parse.
  FileIndex withoutTags;
  EXPECT_EQ(failureOf(context, withoutTags, path, false), "");
  std::remove(path.c_str());
}

TEST(FileIndexTest, LookupsByPositionAndId) {
  Bytes bytes;
  // Two entries share the id 5, so the lookup by id has to settle on the one that comes first.
  bytes.u32(3)
      .entryHead(1, 5, 0, 0, "first")
      .u8(0)
      .entryHead(1, 5, 0, 0, "second")
      .u8(0)
      .entryHead(2, 6, 0, 0, "third")
      .u8(0);
  MemoryReader stream{String(bytes.str())};
  FileIndex index;
  index.readEntries(stream, 0);
  EXPECT_EQ(index.entryById(5)->name(), "first");
  EXPECT_EQ(index.entryById(6)->name(), "third");
  EXPECT_EQ(index.entryById(7), nullptr);
  EXPECT_EQ(index.entryAt(-1), nullptr);
  EXPECT_EQ(index.entryAt(3), nullptr);
  EXPECT_EQ(index.entryAt(2)->name(), "third");
}

// Entries that all name one region would otherwise parse it once each:
// time and memory as the square of the file size.
TEST(FileIndexTest, EntriesSharingOneTagRegionAreRefused) {
  RunContext context;
  // The region is 28,890 bytes long and the whole file about 75,000. Four times the file's size is
  // below the minimum budget of 1,048,576 bytes, so that minimum applies. It covers about 36
  // readings of the region, far fewer than the 2000 entries ask for.
  std::string region;
  for (int i = 0; i < 2000; ++i) region += "TAG" + std::to_string(i) + ": value\n";
  const std::string image = "MZ";
  Bytes index;
  const uint32_t count = 2000;
  index.u32(count);
  for (uint32_t i = 0; i < count; ++i) {
    index.entryHead(1, i, static_cast<uint32_t>(region.size()), 2, "jvm.txt").u8(0);
  }
  const std::string path = tempPath("shared.exe");
  writeFile(path, launcherWith(image + region, index));
  FileIndex withTags;
  EXPECT_EQ(failureOf(context, withTags, path, true),
            "The embedded tag files overlap or run past their place in the file.");
  // Without parsing, the shared region costs nothing, so all 2000 entries are read and kept.
  FileIndex withoutTags;
  EXPECT_EQ(failureOf(context, withoutTags, path, false), "");
  EXPECT_EQ(withoutTags.entryCount(), 2000);
  std::remove(path.c_str());
}

// Whether message is one a damaged launcher file may fail with.
bool isDamageMessage(const std::string& message) {
  static const char* const kMessages[] = {
      "Invalid launcher format.",
      "Unable to read file index offset.",
      "Unable to read launcher identification value.",
      "Invalid file index offset.",
      "Unable to read the file count.",
      "Invalid file type in file index.",
      "Unable to load file id.",
      "Unable to load file length.",
      "Unable to load offset to file bytes.",
      "Unable to load the string value.",
      "Unable to load decompressed file count.",
      "Unable to load decompressed size.",
      "Unable to read tag file.",
      "The embedded tag files overlap or run past their place in the file.",
  };
  for (const char* known : kMessages) {
    if (message == known) return true;
  }
  // The tag reader names the embedded file and the line, or the position
  // of an unclosed quote.
  if (message.rfind("Expected double quote to end argument near ", 0) == 0) return true;
  return message.rfind("Syntax error in ", 0) == 0 &&
         message.find(" at line ") != std::string::npos;
}

// Damaged copies of a good launcher file: bytes overwritten at random and
// the file cut short. Each must read completely or fail with a
// LauncherException that says what is wrong and leaves the index unread.
TEST(FileIndexTest, DamagedFilesReadOrFailCleanly) {
  RunContext context;
  const std::string good =
      payloadWithTagFiles("INSTRUCTIONS:\n  INITIALIZE_UI\n  \"quoted \"\" value\"\n/:\n");
  const std::string path = tempPath("damaged.exe");
  // The fixed seed makes the same damage in each run, so a round named in a failure can be
  // repeated.
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    // Drops the low bits, which repeat after short cycles in a generator of this kind and would
    // make the choice by next() % 2 regular.
    return seed >> 8;
  };
  int failed = 0;
  int read = 0;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string bytes = good;
    const uint32_t changes = 1 + next() % 4;
    for (uint32_t i = 0; i < changes; ++i) {
      // Mostly in the index and trailer, where damage matters most.
      const size_t tail = 80;
      // About half the changes fall in the last 80 bytes, from size - 80 to size - 1; the others
      // fall anywhere in the file.
      const size_t at = next() % 2 ? bytes.size() - 1 - next() % tail : next() % bytes.size();
      bytes[at] = static_cast<char>(next());
    }
    // Cuts 80 of the 400 copies, at a length between 0 and one byte less than the full size, after
    // the bytes were changed.
    if (round % 5 == 0) bytes.resize(next() % bytes.size());
    writeFile(path, bytes);
    // Each round needs a new index, because one that has been read successfully returns at once
    // without opening the file.
    FileIndex index;
    try {
      index.readIndexOf(context, String(path.c_str()), true);
    } catch (const LauncherException& failure) {
      ++failed;
      EXPECT_TRUE(isDamageMessage(failure.message().str())) << failure.message().str();
      EXPECT_FALSE(index.indexRead());
      EXPECT_FALSE(index.tagFilesParsed());
      continue;
    }
    // Any other exception escapes to the test and fails it.
    ++read;
    ASSERT_TRUE(index.indexRead());
    // Damage to the identification value, or a cut that moves the end of the file, makes the file
    // look like one without a payload. That is a successful read with no entries.
    if (!index.payloadFound()) {
      EXPECT_EQ(index.entryCount(), 0);
      continue;
    }
    // A read that ended early without a report would leave the tag files
    // unparsed: nothing may end it that way.
    EXPECT_TRUE(index.tagFilesParsed());
    for (int32_t i = 0; i < index.entryCount(); ++i) {
      const FileIndexEntry& entry = *index.entryAt(i);
      // The type byte may itself have been changed, so the expectation follows the type as read
      // and not the one originally written.
      EXPECT_EQ(entry.tagFile() != nullptr, isTagFileType(entry.type())) << entry.name().str();
    }
  }
  // The damage is varied enough to reach both outcomes.
  EXPECT_GT(failed, 0);
  EXPECT_GT(read, 0);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tw
