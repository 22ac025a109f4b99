/*
 * Checks which source wins when a configuration is filled from input files and from a launcher's
 * embedded tag files. Embedded cases pack a launcher and pass it to configure(), while input-file
 * cases fill a TagFile in memory and apply it, before configure() where both are used. Results are
 * read back from the configuration and from the title recorded in status_.
 */
#include "commands/run_configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/paths.h"
#include "core/run_context.h"
#include "core/testing/recording_status.h"
#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "payload/payload_writer.h"
#include "payload/testing/payload_support.h"

namespace tw {
namespace {

using testing_support::Bytes;
using testing_support::readFile;
using testing_support::tempPath;
using testing_support::writeFile;

class RunConfigurationTest : public testing_support::PackedLauncherTest {
 protected:
  // Reads the launcher's index with its tag files and builds the
  // configuration from them.
  void configure(const String& path) {
    // The last argument asks for the tag files to be parsed as well, so a malformed one already
    // throws here, before the configuration sees the index.
    index_.readIndexOf(context_, path, true);
    configuration_.useEmbeddedTagFiles(index_);
  }

  // Declared before configuration_, which refers to tag files reached through this index, so the
  // index is destroyed last.
  FileIndex index_;
  RunConfiguration configuration_{context_};
};

TEST_F(RunConfigurationTest, FirstInstructionsFileWins) {
  String path =
      launcher({packed("first.txt", "INSTRUCTIONS: SET N1 = 1\n", kInstructionsFile, 0),
                packed("second.txt", "INSTRUCTIONS: SET N1 = 2\n", kInstructionsFile, 1)});
  configure(path);
  ASSERT_NE(configuration_.instructions(), nullptr);
  EXPECT_EQ(configuration_.instructions()->line(0), "SET N1 = 1");
}

TEST_F(RunConfigurationTest, LaterInstructionsFileIsStillParsed) {
  // The packer refuses malformed tag files, so the bytes are made by hand.
  std::string good = "INSTRUCTIONS: SET N1 = 1\n";
  std::string bad = "no colon\n";
  Bytes bytes;
  // The two texts follow the 2 bytes of "MZ": the first is 25 bytes long and starts at 2, the
  // second is 9 bytes long and starts at 27, which puts the index at 36. The entry heads below
  // repeat these lengths and offsets and must change with the texts.
  bytes.text("MZ").text(good).text(bad);
  const uint32_t indexOffset = static_cast<uint32_t>(bytes.size());
  bytes.u32(2)
      .entryHead(0, 0, static_cast<uint32_t>(good.size()), 2, "first.txt")
      .u8(0)
      .entryHead(0, 1, static_cast<uint32_t>(bad.size()), 2 + static_cast<uint32_t>(good.size()),
                 "second.txt")
      .u8(0)
      .u8(0)
      .trailer(indexOffset);
  try {
    configure(file("crafted", bytes.str()));
    FAIL() << "no exception";
  } catch (const LauncherException& failure) {
    // The text has no message code in front because the error arises while the index is read,
    // outside useInstructions. The configuration would have passed over the second file, having
    // taken the first.
    EXPECT_EQ(failure.message(),
              "Syntax error in second.txt at line 1 ==> Missing colon at the end of the tag name.");
  }
}

TEST_F(RunConfigurationTest, IndexReadWithoutTagFilesBuildsNothingLater) {
  String path = launcher({packed("in.txt", "INSTRUCTIONS: SET N1 = 1\n", kInstructionsFile, 0)});
  index_.readIndexOf(context_, path, false);
  // Reads the same index again, this time asking for tag files. The entry still has none
  // afterwards, so the choice made at the first read stays in force.
  configure(path);
  EXPECT_EQ(configuration_.instructions(), nullptr);
  EXPECT_EQ(index_.entryAt(0)->tagFile(), nullptr);
}

TEST_F(RunConfigurationTest, EmbeddedLaunchScriptGivesTheTitle) {
  String path = launcher({packed("launch.txt", "DESC: My App\n", kLaunchScriptFile, 0)});
  configure(path);
  // No input file gave a title, so the script's DESC is used.
  EXPECT_EQ(status_.title, "My App");
  ASSERT_NE(configuration_.launchScript(), nullptr);
}

TEST_F(RunConfigurationTest, InputFileDescriptorsReplaceTheEmbeddedOnes) {
  String embedded = launcher({packed("embedded.jvm", "DESC: embedded\n", kJvmDescriptorFile, 0)});
  String one = file("one.jvm", "DESC: one\n");
  String two = file("two.jvm", "DESC: two\n");
  TagFile input;
  // Two values under one tag; applyInputFile loads a descriptor for each, in this order.
  input.appendValue("JVM", one);
  input.appendValue("JVM", two);
  configuration_.applyInputFile(input);
  // Has to come after applyInputFile, which settles the descriptor list; the embedded descriptor
  // would otherwise make the count 3.
  configure(embedded);
  ASSERT_EQ(configuration_.jvmSearch().descriptorCount(), 2);
  EXPECT_EQ(configuration_.jvmSearch().descriptor(0)->descriptor().value("DESC"), "one");
  EXPECT_EQ(configuration_.jvmSearch().descriptor(1)->descriptor().value("DESC"), "two");
  EXPECT_NE(index_.entryAt(0)->tagFile(), nullptr);  // parsed all the same
}

TEST_F(RunConfigurationTest, EmbeddedDescriptorsAreUsedWithoutOverride) {
  String embedded = launcher({packed("a.jvm", "DESC: a\n", kJvmDescriptorFile, 0),
                              packed("b.jvm", "DESC: b\n", kJvmDescriptorFile, 1)});
  configure(embedded);
  ASSERT_EQ(configuration_.jvmSearch().descriptorCount(), 2);
  // Descriptors add up in index order, unlike instructions files, of which just the first is
  // taken.
  EXPECT_EQ(configuration_.jvmSearch().descriptor(1)->descriptor().value("DESC"), "b");
  EXPECT_TRUE(configuration_.descriptorsGiven());
}

TEST_F(RunConfigurationTest, VerifierNeedsBothValues) {
  TagFile input;
  input.setValue("VERIFY_CLASSPATH", "v.jar");
  // Only the class path is set at this point, so the call leaves the verifier settings empty. The
  // second call passes the same TagFile with both values.
  configuration_.applyInputFile(input);
  EXPECT_TRUE(configuration_.jvmSearch().verifierSettings().classPath.empty());
  input.setValue("VERIFY_CLASS_NAME", "Verify");
  configuration_.applyInputFile(input);
  EXPECT_EQ(configuration_.jvmSearch().verifierSettings().classPath, "v.jar");
  EXPECT_EQ(configuration_.jvmSearch().verifierSettings().className, "Verify");
}

TEST_F(RunConfigurationTest, TitleOfTheInputFileWinsOverTheLaunchScript) {
  TagFile input;
  input.setValue("LAUNCHSCRIPT", file("launch.txt", "DESC: From script\n"));
  input.setValue("UI_TITLE", "From \\u0041input");
  configuration_.applyInputFile(input);
  EXPECT_EQ(status_.title, "From \\u0041input");  // the display decodes it
}

TEST_F(RunConfigurationTest, TitleOfTheInputFileWinsOverEveryLaterLaunchScript) {
  String embedded = launcher({packed("launch.txt", "DESC: Embedded\n", kLaunchScriptFile, 0)});
  TagFile titled;
  titled.setValue("UI_TITLE", "From input");
  TagFile scripted;
  scripted.setValue("LAUNCHSCRIPT", file("other.txt", "DESC: From script\n"));

  // First case: the title comes from the input file and the script from the launcher.
  configuration_.applyInputFile(titled);
  configure(embedded);
  EXPECT_EQ(status_.title, "From input");
  EXPECT_NE(configuration_.launchScript(), nullptr);  // the script is still used

  // Second case: title and script come from two input files. A new configuration starts without a
  // given title, so its own first input file must be what holds back the later DESC.
  RunConfiguration second{context_};
  second.applyInputFile(titled);
  second.applyInputFile(scripted);
  EXPECT_EQ(status_.title, "From input");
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
  for (const auto& c : cases) {
    TagFile input;
    input.setValue(c.tag, "no-such-file.txt");
    // A new configuration for each tag, so nothing carries over from the case before.
    RunConfiguration configuration{context_};
    try {
      configuration.applyInputFile(input);
      // Records the failure without leaving the test, so the remaining tags are still tried.
      ADD_FAILURE() << c.tag << ": no exception";
    } catch (const LauncherException& failure) {
      // The two sentences meet without a space, as in "Error loading JVM file.Unable to load input
      // file: no-such-file.txt".
      EXPECT_EQ(failure.message(), String(c.prefix) + "Unable to load input file: no-such-file.txt")
          << c.tag;
    }
  }
}

}  // namespace
}  // namespace tw
