/*
 * Checks how a launcher's embedded files and a user's input file combine into one run
 * configuration, and how entries are extracted. Most tests pack small files behind a stub with the
 * real writer, read the index back and look at what it offers. The fixture installs its own
 * application object in a global, where the code under test sets the title and reports progress.
 * Extraction also depends on the global launcher path, which a test must set before it extracts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exceptions.h"
#include "core/paths.h"
#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "payload/payload_test_support.h"
#include "payload/payload_writer.h"
#include "shell/launcher_app.h"
#include "shell/process_state.h"
#include "shell/ui.h"

namespace tw {
namespace {

using testing_support::Bytes;
using testing_support::readFile;
using testing_support::tempPath;
using testing_support::writeFile;

// Counts progress steps instead of printing dots.
class CountingLauncher : public ConsoleLauncher {
 public:
  // The sum is never reset; each test has a new fixture and so starts from zero.
  void stepProgress(int32_t count) override { steps += count; }
  int32_t steps = 0;
};

class RunConfigurationTest : public testing::Test {
 protected:
  // The title is cleared so that a title seen later can only come from the files under test.
  void SetUp() override {
    silentMode = false;
    application = &app_;
    app_.setTitle(String());
  }
  // The global must not outlive app_, which is destroyed with the fixture. The launcher path is
  // cleared so that the next test does not inherit it.
  void TearDown() override {
    application = nullptr;
    launcherPath = String();
  }

  // A file written in the test's directory; returns its path.
  String file(const std::string& name, const std::string& bytes) {
    std::string path = tempPath(name);
    writeFile(path, bytes);
    files_.push_back(path);
    return String(path.c_str());
  }

  // A launcher made of a small stub and the given files.
  String launcher(const std::vector<PackedFile>& packed) {
    // The stub and the launcher have fixed names, so a second call within a test writes over the
    // first launcher.
    String stub = file("stub", "MZ stub");
    std::string path = tempPath("launcher");
    writeLauncherFile(String(path.c_str()), stub, packed, 0);
    files_.push_back(path);
    return String(path.c_str());
  }

  // The name serves both as the file name on disk and as the entry name in the index.
  PackedFile packed(const std::string& name, const std::string& bytes, int32_t type, int32_t id) {
    PackedFile result;
    result.path = file(name, bytes);
    result.type = type;
    result.id = id;
    result.name = String(name.c_str());
    return result;
  }

  CountingLauncher app_;
  std::vector<std::string> files_;
};

TEST_F(RunConfigurationTest, FirstInstructionsFileWins) {
  String path = launcher({packed("first.txt", "INSTRUCTIONS: SET N1 = 1\n", kInstructionsFile, 0),
                          packed("second.txt", "INSTRUCTIONS: SET N1 = 2\n", kInstructionsFile, 1)});
  FileIndex index;
  index.readIndexOf(path, true);
  ASSERT_NE(index.instructions(), nullptr);
  EXPECT_EQ(index.instructions()->line(0), "SET N1 = 1");
}

TEST_F(RunConfigurationTest, LaterInstructionsFileIsStillParsed) {
  // The packer refuses malformed tag files, so the bytes are made by hand.
  std::string good = "INSTRUCTIONS: SET N1 = 1\n";
  std::string bad = "no colon\n";
  Bytes bytes;
  // The good file takes bytes 2 to 26, the bad one 27 to 35, and the index starts at 36. Nothing
  // is aligned to a page, since the reader goes by the offsets in the entries.
  bytes.text("MZ").text(good).text(bad);
  const uint32_t indexOffset = static_cast<uint32_t>(bytes.size());
  bytes.u32(2)
      .entryHead(0, 0, static_cast<uint32_t>(good.size()), 2, "first.txt").u8(0)
      .entryHead(0, 1, static_cast<uint32_t>(bad.size()), 2 + static_cast<uint32_t>(good.size()),
                 "second.txt").u8(0)
      .u8(0)
      .trailer(indexOffset);
  FileIndex index;
  try {
    index.readIndexOf(file("crafted", bytes.str()), true);
    FAIL() << "no exception";
  } catch (const LauncherException& failure) {
    // The message names the entry, not the launcher file that contains it.
    EXPECT_EQ(failure.message(),
              "Syntax error in second.txt at line 1 ==> Missing colon at the end of the tag name.");
  }
}

// The first read settles whether tag files are parsed. Asking for them in a second read of the
// same index changes nothing, so a caller has to decide at the start.
TEST_F(RunConfigurationTest, IndexReadWithoutTagFilesBuildsNothingLater) {
  String path = launcher({packed("in.txt", "INSTRUCTIONS: SET N1 = 1\n", kInstructionsFile, 0)});
  FileIndex index;
  index.readIndexOf(path, false);
  index.readIndexOf(path, true);
  EXPECT_EQ(index.instructions(), nullptr);
  EXPECT_EQ(index.entryAt(0)->tagFile(), nullptr);
}

TEST_F(RunConfigurationTest, EmbeddedLaunchScriptGivesTheTitle) {
  String path = launcher({packed("launch.txt", "DESC: My App\n", kLaunchScriptFile, 0)});
  FileIndex index;
  index.readIndexOf(path, true);
  // The title arrives through the global application pointer, which SetUp directed to app_.
  EXPECT_EQ(app_.getTitle(), "My App");
  ASSERT_NE(index.launchScriptFile(), nullptr);
}

// The input file is applied before the index is read. Its two descriptors are then the only ones
// listed, in the order they were appended.
TEST_F(RunConfigurationTest, InputFileDescriptorsReplaceTheEmbeddedOnes) {
  String embedded = launcher({packed("embedded.jvm", "DESC: embedded\n", kJvmDescriptorFile, 0)});
  String one = file("one.jvm", "DESC: one\n");
  String two = file("two.jvm", "DESC: two\n");
  TagFile input;
  input.appendValue("JVM", one);
  input.appendValue("JVM", two);
  FileIndex index;
  index.applyInputFile(input);
  index.readIndexOf(embedded, true);
  ASSERT_EQ(index.descriptorCount(), 2);
  EXPECT_EQ(index.descriptorFile(0)->value("DESC"), "one");
  EXPECT_EQ(index.descriptorFile(1)->value("DESC"), "two");
  EXPECT_NE(index.entryAt(0)->tagFile(), nullptr);  // parsed all the same
}

// The counterpart without an input file: embedded descriptors are listed in entry order and also
// count as given.
TEST_F(RunConfigurationTest, EmbeddedDescriptorsAreUsedWithoutOverride) {
  String embedded = launcher({packed("a.jvm", "DESC: a\n", kJvmDescriptorFile, 0),
                              packed("b.jvm", "DESC: b\n", kJvmDescriptorFile, 1)});
  FileIndex index;
  index.readIndexOf(embedded, true);
  ASSERT_EQ(index.descriptorCount(), 2);
  EXPECT_EQ(index.descriptorFile(1)->value("DESC"), "b");
  EXPECT_TRUE(index.descriptorsGiven());
}

// A classpath without a class name is treated as no verifier at all. The same index takes both
// once the completed input file is applied again.
TEST_F(RunConfigurationTest, VerifierNeedsBothValues) {
  TagFile input;
  input.setValue("VERIFY_CLASSPATH", "v.jar");
  FileIndex index;
  index.applyInputFile(input);
  EXPECT_TRUE(index.verifierClasspath().empty());
  input.setValue("VERIFY_CLASS_NAME", "Verify");
  index.applyInputFile(input);
  EXPECT_EQ(index.verifierClasspath(), "v.jar");
  EXPECT_EQ(index.verifierClassName(), "Verify");
}

TEST_F(RunConfigurationTest, TitleOfTheInputFileWinsOverTheLaunchScript) {
  TagFile input;
  input.setValue("LAUNCHSCRIPT", file("launch.txt", "DESC: From script\n"));
  input.setValue("UI_TITLE", "From \\u0041input");
  FileIndex index;
  index.applyInputFile(input);
  EXPECT_EQ(app_.getTitle(), "From Ainput");
}

TEST_F(RunConfigurationTest, MissingFilesNamedByTheInputFileCarryTheirMessageCode) {
  struct {
    const char* tag;
    const char* prefix;
  } cases[] = {
      {"INSTRUCTIONS", "Error loading instructions file."},
      {"LAUNCHSCRIPT", "Error loading launch script."},
      {"JVM", "Error loading JVM file."},
  };
  // Each turn uses a new input file and index, so one failed load cannot affect the next tag.
  for (const auto& c : cases) {
    TagFile input;
    input.setValue(c.tag, "no-such-file.txt");
    FileIndex index;
    try {
      index.applyInputFile(input);
      // Records the failure and goes on, so the other tags are still checked.
      ADD_FAILURE() << c.tag << ": no exception";
    } catch (const LauncherException& failure) {
      EXPECT_EQ(failure.message(),
                String(c.prefix) + "Unable to load input file: no-such-file.txt") << c.tag;
    }
  }
}

// An entry size and the progress steps that extracting it must report.
struct BlockCase {
  uint32_t size;
  int32_t steps;
};

class ExtractionTest : public RunConfigurationTest,
                       public testing::WithParamInterface<BlockCase> {};

TEST_P(ExtractionTest, CopiesBlockByBlock) {
  std::string content(GetParam().size, 'x');
  // The letters repeat every 26 bytes, which does not divide 61440: byte 61440 is a "c", not an
  // "a". A block written twice or out of place would therefore change the content.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  // Each case has its own name: the cases may run at the same time.
  const std::string name = "data" + std::to_string(GetParam().size) + ".bin";
  // extractTo is given only the target directory, so the source has to be set here first.
  launcherPath = launcher({packed(name, content, kApplicationArchive, 0)});
  FileIndex index;
  index.readIndexOf(launcherPath, false);
  String directory(::testing::TempDir().c_str());
  String path = index.entryAt(0)->extractTo(directory);
  files_.push_back(path.cStr());
  EXPECT_EQ(path, joinPath(directory, String(name.c_str())));
  EXPECT_EQ(readFile(path.cStr()), content);
  EXPECT_EQ(app_.steps, GetParam().steps);
}

// The sizes lie around the block size: 61439 bytes take one step, exactly 61440 take two, and an
// empty entry takes none. Test names may hold only letters, digits and underscores, hence names
// like "Bytes174".
INSTANTIATE_TEST_SUITE_P(Blocks, ExtractionTest,
                         testing::Values(BlockCase{174, 1}, BlockCase{61439, 1},
                                         BlockCase{61440, 2}, BlockCase{0, 0}),
                         [](const testing::TestParamInfo<BlockCase>& info) {
                           return "Bytes" + std::to_string(info.param.size);
                         });

// The entry is flagged as compressed, yet the extracted file has the 1000 stored bytes, not the
// 5000 recorded as decompressed size.
TEST_F(RunConfigurationTest, CompressedEntryIsWrittenAsStored) {
  PackedFile archive = packed("big.cab", std::string(1000, 'z'), kJvmInstaller, 0);
  archive.compressed = true;
  archive.decompressedFileCount = 3;
  archive.decompressedSize = 5000;
  launcherPath = launcher({archive});
  FileIndex index;
  index.readIndexOf(launcherPath, false);
  String path = index.entryAt(0)->extractTo(String(::testing::TempDir().c_str()));
  files_.push_back(path.cStr());
  EXPECT_EQ(readFile(path.cStr()).size(), 1000u);
}

TEST_F(RunConfigurationTest, UnwritableTargetGivesTheErrorNumber) {
  launcherPath = launcher({packed("data.bin", "abc", kApplicationArchive, 0)});
  FileIndex index;
  index.readIndexOf(launcherPath, false);
  String missing = joinPath(String(::testing::TempDir().c_str()), "no-such-directory-for-tw");
  try {
    index.entryAt(0)->extractTo(missing);
    FAIL() << "no exception";
  } catch (const LauncherException& failure) {
    String message = failure.message();
    // The prefix is 21 characters long. What follows it depends on the machine's temporary
    // directory, so the rest is searched for the number and the hint instead of being compared
    // whole.
    EXPECT_EQ(message.substr(0, 21), "Error writing file = ");
    EXPECT_NE(message.find("2 There may not be enough temporary disk space."), String::npos)
        << message.cStr();
  }
}

}  // namespace
}  // namespace tw
