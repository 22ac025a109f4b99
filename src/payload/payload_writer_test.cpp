/*
 * Checks the writer by reading its results back through the reader: an index written in memory,
 * whole launcher files built from small inputs, and refusals compared by their full message. The
 * fixture creates the inputs in a temporary directory, keeps each path in one list and removes
 * them after the test. A case makes the stub and inputs first, asks for the output path, then
 * calls the writer either directly or through a helper that turns a thrown failure into text. The
 * remaining tests run tables of entry names and file type texts through the checks that packing
 * relies on.
 */
#include "payload/payload_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "payload/entry_name.h"
#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "payload/testing/payload_support.h"

namespace tw {
namespace {

using testing_support::Bytes;
using testing_support::fileExists;
using testing_support::imageHeaders;
using testing_support::readFile;
using testing_support::signedCopy;
using testing_support::tempPath;
using testing_support::writeFile;

// The three entries differ where encoding can go wrong: a negative id, values close to the 32-bit
// limits, an entry with the extra compression fields and one with an empty name.
TEST(PayloadWriterTest, WrittenIndexReadsBackEntryForEntry) {
  FileIndexEntry plain(kInstructionsFile, 0, 174, 274432, "instructions.txt");
  FileIndexEntry compressed(kApplicationArchive, -7, 0xFFFFFFF0u, 0x7FFFFFFFu, "app.jar");
  compressed.setCompressed(12, 40960);
  FileIndexEntry unnamed(kEmbeddedLauncher, 3, 0, 0, "");
  const std::vector<const FileIndexEntry*> written = {&plain, &compressed, &unnamed};

  String out;
  writeIndex(out, written, 2, 1000);
  const std::string bytes = out.str();
  // The size is added up from the parts, so a stray or missing byte shows here before the fields
  // are compared.
  uint32_t expectedSize = kEntryCountSize + kKindByteSize + kTrailerSize;
  for (const FileIndexEntry* entry : written) expectedSize += entry->encodedSize();
  ASSERT_EQ(bytes.size(), expectedSize);
  // The last nine bytes are the kind 2, the index offset 1000 as big-endian 00 00 03 E8, and the
  // four bytes that close the trailer. The explicit length 9 is needed because the literal
  // contains zero bytes.
  EXPECT_EQ(bytes.substr(bytes.size() - 9), std::string("\x02\0\0\x03\xE8\xCA\x82\xCA\x82", 9));

  // The buffer starts with the entry count, so the entries are read from its first byte and the
  // offset 1000 in the trailer plays no part.
  MemoryReader in{String(bytes)};
  FileIndex index;
  index.readEntries(in, 0);
  // This must stop the test on a mismatch, because the loop below dereferences three entries.
  ASSERT_EQ(index.entryCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const FileIndexEntry& read = *index.entryAt(i);
    const FileIndexEntry& original = *written[static_cast<size_t>(i)];
    EXPECT_EQ(read.type(), original.type());
    EXPECT_EQ(read.id(), original.id());
    EXPECT_EQ(read.length(), original.length());
    EXPECT_EQ(read.offset(), original.offset());
    EXPECT_EQ(read.name(), original.name());
    EXPECT_EQ(read.compressed(), original.compressed());
    EXPECT_EQ(read.decompressedFileCount(), original.decompressedFileCount());
    EXPECT_EQ(read.decompressedSize(), original.decompressedSize());
  }
}

// Input files in the test's temporary directory, removed at the end.
class LauncherFileTest : public testing::Test {
 protected:
  // The result of remove is ignored, so a path may be listed twice or name a file that was never
  // created.
  void TearDown() override {
    for (const std::string& path : made_) std::remove(path.c_str());
  }

  std::string make(const std::string& name, const std::string& bytes) {
    const std::string path = tempPath(name);
    writeFile(path, bytes);
    made_.push_back(path);
    return path;
  }

  // Creates nothing. Both the output and its ".part" companion are listed up front, so they are
  // cleaned up even if a check fails halfway. Each call in a test gives the same path.
  std::string output() {
    const std::string path = tempPath("out.exe");
    made_.push_back(path);
    made_.push_back(path + ".part");
    return path;
  }

  // Compression and contents keep their defaults, so the writer takes the bytes from the file at
  // path; a test that needs other values sets them afterwards.
  PackedFile packed(const std::string& path, int32_t type, int32_t id, const char* name) {
    PackedFile file;
    file.path = String(path.c_str());
    file.type = type;
    file.id = id;
    file.name = name;
    return file;
  }

  // An empty result means that the writer succeeded. Only LauncherException is caught; another
  // exception type fails the test by itself.
  std::string failureOf(const std::string& out, const std::string& stub,
                        const std::vector<PackedFile>& files) {
    try {
      writeLauncherFile(String(out.c_str()), String(stub.c_str()), files, 0);
    } catch (const LauncherException& failure) {
      return failure.message().str();
    }
    return "";
  }

  std::vector<std::string> made_;
};

// The files are listed in type order with matching ids, so entry i must have type i and id i,
// which the loop below uses.
TEST_F(LauncherFileTest, WritesStubFilesIndexKindAndTrailer) {
  const std::string stub = make("stub.exe", "MZ stub program");
  const std::string instructions = "INSTRUCTIONS:\n  INITIALIZE_UI\n/:\n";
  const std::string launch = "DESC:  App\nCMD:  java";  // no line break at the end
  std::vector<PackedFile> files = {
      packed(make("i.txt", instructions), kInstructionsFile, 0, "instructions.txt"),
      packed(make("j.txt", "JVM_VERSION_MIN: 1.8\n"), kJvmDescriptorFile, 1, "jvm.txt"),
      packed(make("l.txt", launch), kLaunchScriptFile, 2, "launch.txt"),
      packed(make("c.jar", "classpath bytes"), kClasspathArchive, 3, "cp.jar"),
      packed(make("inst.exe", ""), kJvmInstaller, 4, "installer.exe"),
      packed(make("v.jar", "verifier"), kVerifierArchive, 5, "Verify.jar"),
      packed(make("a.jar", std::string(70000, 'a')), kApplicationArchive, 6, "app.jar"),
      packed(make("e.exe", "inner launcher"), kEmbeddedLauncher, 7, "inner.exe"),
  };
  // The bytes of a.jar are not really compressed. The writer stores them as they are and only
  // records the flag and the two figures.
  files[6].compressed = true;
  files[6].decompressedFileCount = 3;
  files[6].decompressedSize = 123456;
  const std::string out = output();
  writeLauncherFile(String(out.c_str()), String(stub.c_str()), files, 2);

  const std::string bytes = readFile(out);
  FileIndex index;
  RunContext context;
  // The last argument asks for the tag files to be parsed too, which the CMD check further down
  // depends on.
  index.readIndexOf(context, String(out.c_str()), true);
  ASSERT_EQ(index.entryCount(), 8);
  // Each entry starts at the first page boundary behind the one before,
  // the gap filled with zero bytes.
  uint32_t end = static_cast<uint32_t>(std::string("MZ stub program").size());
  for (int32_t i = 0; i < 8; ++i) {
    const FileIndexEntry& entry = *index.entryAt(i);
    const std::string source = readFile(files[static_cast<size_t>(i)].path.str());
    EXPECT_EQ(entry.type(), i);
    EXPECT_EQ(entry.id(), i);
    EXPECT_EQ(entry.name(), files[static_cast<size_t>(i)].name);
    // Rounds up to a multiple of 4096: the 15-byte stub puts the first entry at 4096, and its 33
    // bytes end at 4129, so the second starts at 8192. The empty installer starts and ends at
    // 20480, so the verifier behind it gets the same offset and the gap is empty.
    const uint32_t offset = (end + 4095) / 4096 * 4096;
    EXPECT_EQ(entry.offset(), offset) << i;
    EXPECT_EQ(bytes.substr(end, offset - end), std::string(offset - end, '\0')) << i;
    // The launch script without a final line break gets one.
    const std::string stored = bytes.substr(entry.offset(), entry.length());
    EXPECT_EQ(stored, i == kLaunchScriptFile ? source + "\n" : source) << i;
    // Uses the stored length, not the source's, since the launch script has grown by one byte.
    end = offset + entry.length();
  }
  EXPECT_TRUE(index.entryAt(6)->compressed());
  EXPECT_EQ(index.entryAt(6)->decompressedSize(), 123456u);
  EXPECT_EQ(index.entryAt(2)->tagFile()->value("CMD"), "java");
  EXPECT_EQ(launcherKind(out.c_str()), 2);
  EXPECT_EQ(bytes.substr(0, 15), "MZ stub program");
  EXPECT_FALSE(fileExists(out + ".part"));
}

// A refusal must leave neither the output nor its ".part" file, whatever stage it comes from.
TEST_F(LauncherFileTest, RefusesBadInputAndLeavesNoOutput) {
  const std::string stub = make("stub.exe", "MZ");
  const std::string data = make("data.bin", "x");
  const std::string missing = tempPath("missing.bin");
  // An index with no entries still counts as a payload: a zero count, a zero kind byte and a
  // trailer pointing to offset 2, just behind "MZ".
  const std::string packedStub =
      make("packed.exe", Bytes().text("MZ").u32(0).u8(0).trailer(2).str());
  // The multi-line INSTRUCTIONS tag is never closed by "/:", which makes the file malformed.
  const std::string broken = make("broken.txt", "INSTRUCTIONS:\n  x\n");
  const std::string signedStub = make("signed.exe", signedCopy(imageHeaders(), 0));
  const std::string headers = imageHeaders();
  const std::string unsignedLauncher =
      Bytes().text(headers).u32(0).u8(0).trailer(static_cast<uint32_t>(headers.size())).str();
  // This stub is both signed and packed. The table below expects the payload message, so that
  // finding has to come before the one about the signature.
  const std::string signedLauncher = make("signed-launcher.exe", signedCopy(unsignedLauncher, 3));
  const struct {
    const char* name;
    std::string stub;
    PackedFile file;
    std::string message;
  } cases[] = {
      {"missing input", stub, packed(missing, 6, 0, "app.jar"),
       missing + ": cannot open the file for reading"},
      {"missing stub", missing, packed(data, 6, 0, "app.jar"),
       missing + ": cannot open the file for reading"},
      {"stub with a payload", packedStub, packed(data, 6, 0, "app.jar"),
       packedStub + ": the stub carries a payload already"},
      {"signed launcher file as the stub", signedLauncher, packed(data, 6, 0, "app.jar"),
       signedLauncher + ": the stub carries a payload already"},
      {"signed stub", signedStub, packed(data, 6, 0, "app.jar"),
       signedStub +
           ": the stub is signed, and a payload would break its signature; pack an unsigned "
           "stub and sign the launcher file afterwards"},
      {"unsafe name", stub, packed(data, 6, 0, "../app.jar"),
       data + ": unsafe entry name \"../app.jar\": the name contains a slash"},
      {"bad type", stub, packed(data, 10, 0, "app.jar"), data + ": invalid file type"},
      {"tag file syntax error", stub, packed(broken, 0, 0, "instructions.txt"),
       "Syntax error in " + broken + " at line 1 ==> Missing /: tag completer."},
  };
  // The cases share one output path, so a file left by one case would also fail those after it.
  for (const auto& c : cases) {
    const std::string out = output();
    EXPECT_EQ(failureOf(out, c.stub, {c.file}), c.message) << c.name;
    EXPECT_FALSE(fileExists(out)) << c.name;
    EXPECT_FALSE(fileExists(out + ".part")) << c.name;
  }
}

// Signing appends its table at the next eight-byte boundary; a launcher
// file that ends on one gets no padding in front of the table.
TEST_F(LauncherFileTest, LauncherFileEndsOnAnEightByteBoundary) {
  const std::string stub = make("stub.exe", imageHeaders());
  // Lengths 0 to 8 cover every remainder of a division by eight, and 8 repeats remainder 0 with a
  // file that is not empty.
  for (size_t length = 0; length <= 8; ++length) {
    const std::string content(length, 'a');
    const std::vector<PackedFile> files = {
        packed(make("a.jar", content), kApplicationArchive, 0, "app.jar")};
    const std::string out = output();
    writeLauncherFile(String(out.c_str()), String(stub.c_str()), files, 0);
    const std::string bytes = readFile(out);
    EXPECT_EQ(bytes.size() % 8, 0u) << length;

    FileIndex index;
    RunContext context;
    index.readIndexOf(context, String(out.c_str()), false);
    ASSERT_EQ(index.entryCount(), 1) << length;
    // The offset depends on the stub alone and is the same for each length.
    EXPECT_EQ(index.entryAt(0)->offset(), (imageHeaders().size() + 4095) / 4096 * 4096) << length;
    // The entry keeps its exact length, so whatever brings the file to a multiple of eight is not
    // counted as content.
    EXPECT_EQ(bytes.substr(index.entryAt(0)->offset(), index.entryAt(0)->length()), content);

    // The signed copy replaces the launcher file. The index must still be found although the
    // trailer is no longer at the end, and the payload must end where the unsigned file did.
    writeFile(out, signedCopy(bytes, 0));
    FileIndex signedIndex;
    signedIndex.readIndexOf(context, String(out.c_str()), false);
    EXPECT_EQ(signedIndex.entryCount(), 1) << length;
    EXPECT_EQ(signedIndex.payloadEnd(), bytes.size()) << length;
  }
}

// The non-empty message proves that the write failed; without that check, unchanged contents would
// say little.
TEST_F(LauncherFileTest, FailureKeepsAnExistingOutput) {
  const std::string out = output();
  writeFile(out, "previous launcher");
  const std::string stub = make("stub.exe", "MZ");
  EXPECT_NE(failureOf(out, stub, {packed(tempPath("missing"), 6, 0, "a")}), "");
  EXPECT_EQ(readFile(out), "previous launcher");
}

// Accepted names include near misses of reserved ones, such as COM10 and CONSOLE, and the longest
// allowed length, 32767. The name with a zero byte needs its length given, or it would end at
// "zero".
TEST(EntryNameTest, RefusesNamesThatAreNotPlainFileNames) {
  const struct {
    String name;
    bool safe;
  } cases[] = {
      {"app.jar", true},
      {"with space.txt", true},
      {" leading blank.txt", true},
      {".hidden", true},
      {String(32767, 'n'), true},
      {"COM10.jar", true},
      {"LPT", true},
      {"nullify.txt", true},
      {"CONSOLE.jar", true},
      {"my-aux.dll", true},
      {"", false},
      {".", false},
      {"..", false},
      {"dir/app.jar", false},
      {"dir\\app.jar", false},
      {"C:app.jar", false},
      {"two\nlines", false},
      {"two\r\nlines", false},
      {"carriage\r", false},
      {"tab\tname", false},
      {"bell\a.jar", false},
      {"del\x7f.jar", false},
      {String("zero\0byte", 9), false},
      {String(32768, 'n'), false},
  };
  for (const auto& c : cases) {
    // A null reason means that the name is accepted. Only 20 characters go into the message,
    // because two of the names have over 32000.
    EXPECT_EQ(unsafeEntryNameReason(c.name) == nullptr, c.safe) << c.name.substr(0, 20).cStr();
  }
}

// The device check ignores case and looks at the part before the first dot without trailing
// blanks: "CON.tar.gz" counts as CON and "aux .log" as aux.
TEST(EntryNameTest, RefusesNamesThatWindowsTurnsIntoOtherFiles) {
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"app.jar\r", "the name contains a control character"},
      {"app\x1f.jar", "the name contains a control character"},
      {"app.jar.", "the name ends in a dot"},
      {"...", "the name ends in a dot"},
      {"app.jar ", "the name ends in a blank"},
      {"NUL", "the name is reserved for a device on Windows"},
      {"nul.txt", "the name is reserved for a device on Windows"},
      {"Com1.jar", "the name is reserved for a device on Windows"},
      {"lpt9", "the name is reserved for a device on Windows"},
      {"CON.tar.gz", "the name is reserved for a device on Windows"},
      {"prn", "the name is reserved for a device on Windows"},
      {"aux .log", "the name is reserved for a device on Windows"},
  };
  for (const auto& c : cases) {
    const char* reason = unsafeEntryNameReason(c.name);
    // A null reason is replaced by a readable word, so a name that is wrongly accepted is obvious
    // in the failure text.
    EXPECT_STREQ(reason ? reason : "(accepted)", c.reason) << c.name;
  }
}

// A type can be given as its number, its full name or a short name, in either case. The match is
// exact: "launch" is 2 but "launcher" is 7, and "01" is refused although "1" would be in range.
TEST(FileLayoutTest, FileTypesByNumberAndName) {
  const struct {
    const char* text;
    int32_t type;  // -1: not a type
  } cases[] = {
      {"0", 0},
      {"7", 7},
      {"9", 9},
      {"10", -1},
      {"-1", -1},
      {"InstructionsFile", 0},
      {"jvmdescriptorfile", 1},
      {"launch", 2},
      {"CLASSPATH", 3},
      {"installer", 4},
      {"verifier", 5},
      {"ApplicationArchive", 6},
      {"launcher", 7},
      {"splash", 8},
      {"RuntimeArchive", 9},
      {"", -1},
      {"jar", -1},
      {"01", -1},
  };
  for (const auto& c : cases) {
    int32_t type = -1;
    const bool known = parseFileType(c.text, type);
    // The result of the call decides, so it does not matter what a failed parse leaves in type.
    EXPECT_EQ(known ? type : -1, c.type) << c.text;
  }
  EXPECT_STREQ(fileTypeName(kEmbeddedLauncher), "EmbeddedLauncher");
}

}  // namespace
}  // namespace tw
