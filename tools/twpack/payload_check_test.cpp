/*
 * Tests the payload check through its public functions, with payloads built in memory. Tag file
 * cases go through checkOne, which wraps one text in a CheckedFile and returns the findings as
 * printed lines, so a wrong line number or wording fails the comparison. Runtime entries are built
 * by runtimeEntry and judged by name, compressed mark and number alone.
 */
#include "payload_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload/file_layout.h"

namespace twpack {
namespace {

// Renders each finding with Finding::text, so the expected strings also cover the source, the line
// and the absence of a "warning: " mark.
std::vector<std::string> texts(const std::vector<Finding>& findings) {
  std::vector<std::string> result;
  for (const Finding& finding : findings) result.push_back(finding.text().str());
  return result;
}

// Passes complete as false, so the single file is not faulted for referring to files that the
// payload lacks.
std::vector<std::string> checkOne(int32_t type, const std::string& text) {
  CheckedFile file;
  file.source = "f.txt";
  file.text = text;
  file.type = type;
  return texts(checkPayload({file}, false));
}

TEST(PayloadCheckTest, NearestNameIsAtMostTwoEditsAway) {
  const std::vector<tw::String> known = {"COMMAND", "DESC", "ARCHIVE", "JVM_EXE"};
  const struct {
    const char* name;
    const char* nearest;
  } cases[] = {
      {"COMAND", "COMMAND"}, {"COMMANDS", "COMMAND"}, {"DSEC", "DESC"}, {"JVM_EXEC", "JVM_EXE"},
      {"ARCHIV", "ARCHIVE"}, {"TITLE", ""},           {"", ""},
  };
  // DSEC reaches DESC by changing two letters, the limit. TITLE is further than that from every
  // known name, and the empty name would need four edits even for DESC.
  for (const auto& c : cases) EXPECT_EQ(nearestName(c.name, known), c.nearest) << c.name;
}

// Block values are reported at their own line, blank lines and a
// redefined tag counted as the tag reader counts them.
TEST(PayloadCheckTest, FindingsNameTheLineOfTheValue) {
  EXPECT_EQ(
      checkOne(tw::kInstructionsFile,
               "INSTRUCTIONS: old\nINSTRUCTIONS:\r\n\n  INITIALIZE_UI\n  FIND_JMV 1 1\n/:\n"),
      std::vector<std::string>{"f.txt:5: unknown instruction FIND_JMV (did you mean FIND_JVM?)"});
  EXPECT_EQ(checkOne(tw::kLaunchScriptFile, "DESC: x\n\nCOMMAND: \"%TEMP_DIR%(\"\"a\"\")\"\n"),
            std::vector<std::string>{
                "f.txt:3: COMMAND: Launch script error: TEMP_DIR function takes 0 arguments."});
}

// In the first case position 25, counted from 0, is the space after "a" once the doubled quotes
// have become single ones. In the raw value that space stands at 27.
TEST(PayloadCheckTest, TemplateFaultsKeepTheLaunchersPositions) {
  // The same text as the launcher would expand: positions count in it.
  EXPECT_EQ(
      checkOne(tw::kLaunchScriptFile, "COMMAND: \"x %CP%() %SYSTEMPROP%(\"\"a\"\" \"\"b\"\")\"\n"),
      std::vector<std::string>{"f.txt:1: COMMAND: Launch script error: Expected right "
                               "parenthesis. (near character 25)"});
  // A call inside an argument runs once the value is inserted.
  EXPECT_EQ(
      checkOne(tw::kLaunchScriptFile, "COMMAND: \"%SYSTEMPROP%(\"\"p\"\", \"\"%NOPE%()\"\")\"\n"),
      std::vector<std::string>{
          "f.txt:1: COMMAND: Launch script error: Invalid function name (NOPE)."});
  // Nothing inside LITERAL is read.
  EXPECT_EQ(checkOne(tw::kLaunchScriptFile, "COMMAND: \"%LITERAL%(\"\"%NOPE%( @x\"\") Main\"\n"),
            std::vector<std::string>{});
}

TEST(PayloadCheckTest, AQuotedValueCutShortIsAnError) {
  EXPECT_EQ(checkOne(tw::kLaunchScriptFile, "COMMAND: \"java\" -Dx=\"a b\" Main\n"),
            std::vector<std::string>{
                "f.txt:1: the value ends at the double quote before \"-Dx=\"a b\" Main\", which is "
                "dropped: double every double quote inside a quoted value"});
  // Blanks after the closing quote drop nothing of the value, so they give no finding.
  EXPECT_EQ(checkOne(tw::kLaunchScriptFile, "COMMAND: \"java \"\"x\"\" Main\"   \n"),
            std::vector<std::string>{});
}

TEST(PayloadCheckTest, AFileThatDoesNotParseIsOneError) {
  const std::vector<std::string> found = checkOne(tw::kLaunchScriptFile, "COMMAND:\n  x\n");
  // Stops the test when nothing was found, as the next line reads found[0].
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find("Missing /: tag completer."), std::string::npos) << found[0];
}

}  // namespace
}  // namespace twpack

namespace twpack {
namespace {

// Sets indexed, without which the name and the compressed mark are not judged. No text is given,
// since archives leave it unused.
CheckedFile runtimeEntry(const char* source, const std::string& name, bool compressed) {
  CheckedFile file;
  file.source = source;
  file.type = tw::kRuntimeArchive;
  file.indexed = true;
  file.name = tw::String(name);
  file.compressed = compressed;
  return file;
}

TEST(PayloadCheckTest, ARuntimeEntryIsOneNamedByItsHashAndCompressed) {
  // The short case drops one digit of the 64 and has 63; the upper-case one has the right length
  // but the wrong letters.
  const std::string hash(64, 'a');
  const std::string good = "runtime-" + hash + ".zip";
  const struct {
    const char* what;
    std::vector<CheckedFile> files;
    std::vector<std::string> expected;
  } cases[] = {
      {"one runtime", {runtimeEntry("a", good, true)}, {}},
      {"two runtimes",
       {runtimeEntry("a", good, true), runtimeEntry("b", good, true)},
       {"b: a second runtime entry (the first is a): a launcher file carries one runtime"}},
      {"upper-case hex",
       {runtimeEntry("a", "runtime-" + std::string(64, 'A') + ".zip", true)},
       {"a: the runtime entry's name \"runtime-" + std::string(64, 'A') +
        ".zip\" is not runtime-<SHA-256 of the archive>.zip (pack the folder with --runtime)"}},
      {"short hash",
       {runtimeEntry("a", "runtime-" + hash.substr(1) + ".zip", true)},
       {"a: the runtime entry's name \"runtime-" + hash.substr(1) +
        ".zip\" is not runtime-<SHA-256 of the archive>.zip (pack the folder with --runtime)"}},
      {"not compressed",
       {runtimeEntry("a", good, false)},
       {"a: the runtime entry is not marked compressed with its file count and size (pack the "
        "folder with --runtime)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(checkPayload(c.files, false)), c.expected) << c.what;
  // Files named to twpack check without an index are not judged by name.
  CheckedFile loose = runtimeEntry("a.zip", "a.zip", false);
  loose.indexed = false;
  EXPECT_EQ(texts(checkPayload({loose}, false)), std::vector<std::string>{});
  EXPECT_TRUE(isRuntimeEntryName(tw::String(good)));
  EXPECT_FALSE(isRuntimeEntryName(tw::String(good + "x")));
}

}  // namespace
}  // namespace twpack
