/*
 * Checks the word reader, variable substitution, the evaluation rules and the interpreter that
 * executes the lines. The fixture turns a list of lines into the text of a tag file, parses it and
 * builds the instructions over it, so a test must call lines() or load() before it has anything to
 * run. Variables live in the fixture's run context and last for one test. Commands that would
 * reach a JVM go to a recording fake, whose calls and preset results the tests compare. Failures
 * are compared by their exact message and, for whole runs, by the line number they carry.
 */
#include "instructions/instructions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "instructions/variables.h"
#include "tags/tag_file.h"

namespace tw {
namespace {

// Records each JVM command with its arguments; a launch gives launchResult.
class RecordingCommands : public JvmCommands {
 public:
  void findJvm(bool showProgress, bool showFailure) override {
    // The flags become integers here, so true is recorded as 1 and false as 0, the way the
    // instruction line writes them.
    record("FIND_JVM", {showProgress, showFailure});
  }
  void verify(bool showProgress, bool showFailure, int32_t fileId) override {
    record("VERIFY", {showProgress, showFailure, fileId});
  }
  void installJvm(int32_t mode) override { record("INSTALL_JVM", {mode}); }
  LaunchResult launch(const String& descriptorFile, int16_t seconds) override {
    // Built by hand because record() takes numbers only; the file name goes in unquoted, blanks
    // included.
    calls.push_back("LAUNCH " + descriptorFile.str() + " " + std::to_string(seconds));
    return launchResult;
  }
  LaunchResult ilaunch(int32_t fileId, int16_t seconds) override {
    record("ILAUNCH", {fileId, seconds});
    // A separate result lets one test have a LAUNCH that succeeds followed by an ILAUNCH that
    // launches nothing.
    return ilaunchResult ? *ilaunchResult : launchResult;
  }
  void executeLauncher(int32_t position) override { record("EXECUTE_LAUNCHER", {position}); }

  std::vector<std::string> calls;
  LaunchResult launchResult;
  std::optional<LaunchResult> ilaunchResult;  // launchResult when not set

 private:
  // Joins the name and the arguments with single blanks: verify(false, true, 4) is kept as "VERIFY
  // 0 1 4".
  void record(const char* command, std::initializer_list<int32_t> arguments) {
    std::string call = command;
    for (int32_t argument : arguments) call += " " + std::to_string(argument);
    calls.push_back(call);
  }
};

// Instructions made from the text of a tag file.
class InstructionsTest : public testing::Test {
 protected:
  // The instructions keep references to the tag file and the context, so both live in the fixture.
  // Calling this again destroys the earlier pair, and a reference returned before must not be used
  // afterwards.
  Instructions& load(const std::string& tagText) {
    MemoryReader stream{String(tagText)};
    tagFile_ = std::make_unique<TagFile>();
    tagFile_->parse(stream, "test.txt", 0, -1);
    instructions_ = std::make_unique<Instructions>(context_, *tagFile_);
    return *instructions_;
  }

  Instructions& lines(const std::vector<const char*>& instructionLines) {
    std::string text = "INSTRUCTIONS:\n";
    for (const char* line : instructionLines) text += std::string("  ") + line + "\n";
    return load(text + "/:\n");
  }

  // The message of the InstructionsException that f throws, with its line.
  template <typename F>
  std::string instructionsError(F f, int32_t* line = nullptr) {
    try {
      f();
    } catch (const InstructionsException& failure) {
      // The line is written only when an exception was caught; otherwise the caller's value stays.
      if (line) *line = failure.line();
      return failure.message().cStr();
    }
    // Returned instead of failing here, so that the caller's comparison shows which expected
    // message did not come.
    return "(no InstructionsException)";
  }

  // The same for failures that reach the caller as a LauncherException, which is compared by
  // message alone.
  template <typename F>
  std::string launcherError(F f) {
    try {
      f();
    } catch (const LauncherException& failure) {
      return failure.message().cStr();
    }
    return "(no LauncherException)";
  }

  // Declared before the instructions that refer to it, and so destroyed after them; the same holds
  // for the tag file.
  RunContext context_;
  std::unique_ptr<TagFile> tagFile_;
  std::unique_ptr<Instructions> instructions_;
  RecordingCommands commands_;
};

std::string repeated(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

TEST(NextTokenTest, ReadsWordsAndMovesPastTheEnd) {
  String line("FIND_JVM  1\t0");
  uint32_t position = 0;
  String word;
  ASSERT_TRUE(nextToken(line, position, word));
  EXPECT_EQ(word, "FIND_JVM");
  // The word fills bytes 0 to 7 and the blank at 8 ended it, so reading resumes at 9, on the
  // second blank, which the next call skips.
  EXPECT_EQ(position, 9u);
  ASSERT_TRUE(nextToken(line, position, word));
  EXPECT_EQ(word, "1");
  ASSERT_TRUE(nextToken(line, position, word));
  EXPECT_EQ(word, "0");
  // The last word ends with the line, yet position still moves one further: 14 for a line of 13
  // bytes. A caller must therefore compare position with the length before it takes a substring.
  EXPECT_EQ(position, line.length() + 1);
  EXPECT_FALSE(nextToken(line, position, word));
  // A failed read empties the word instead of leaving the previous one, and position stays where
  // it was.
  EXPECT_TRUE(word.empty());
  EXPECT_EQ(position, line.length() + 1);
}

TEST_F(InstructionsTest, SubstitutionRules) {
  Instructions& in = lines({"//"});
  setStringVariable(context_, 1, "abc");
  setNumberVariable(context_, 2, -5);
  // N2 and S2 are different variables although they share a number: @N2@ gives -5, while @S2@
  // gives @S3@ and then 7.
  setStringVariable(context_, 2, "@S3@");
  setStringVariable(context_, 3, "7");
  // With @S4@1@ the value @S is put before the remaining 1@, so the scan reads @S1@ and gives abc.
  setStringVariable(context_, 4, "@S");
  // x@S5@ becomes x@S1@ in the first pass, since each @@ shrinks to one @, and xabc in the second.
  // The plain text @@S1@@ also becomes @S1@, but nothing was replaced, so no second pass follows.
  setStringVariable(context_, 5, "@@S1@@");
  // The last three: a reference may begin in a value and end in the text
  // after it; an @@ becomes a reference in the next pass only when one was
  // replaced.
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"x@S1@y", "xabcy"}, {"@N2@", "-5"},    {"@n2@", "-5"},     {"@s1@", "abc"},
      {"a@@b", "a@b"},     {"@S2@", "7"},     {"@S10@", ""},      {"@N01@", "0"},
      {"@S4@1@", "abc"},   {"x@S5@", "xabc"}, {"@@S1@@", "@S1@"},
  };
  for (const auto& c : cases) {
    String text(c.text);
    in.substituteVariables(text, "");
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

// A path may hold any number of @ bytes. N1 is set to 4 so that a path containing @N1@ would
// visibly change if its content were read as a reference.
TEST_F(InstructionsTest, PathsOfTheMachineAreInsertedAsTheyAre) {
  Instructions& in = lines({"//"});
  setNumberVariable(context_, 1, 4);
  struct {
    const char* path;
    const char* text;
    const char* expected;
  } cases[] = {
      {"C:\\T\\x@y\\LRE1.TMP", "LAUNCH @S2@ @N1@", "LAUNCH C:\\T\\x@y\\LRE1.TMP 4"},
      {"/tmp/a@@b/@N1@", "[@S2@]", "[/tmp/a@@b/@N1@]"},
      {"@", "<@S2@>", "<@>"},
  };
  for (const auto& c : cases) {
    setPathVariable(context_, 2, c.path);
    String text(c.text);
    in.substituteVariables(text, "");
    EXPECT_EQ(text, c.expected) << c.path;
    // Expansion marks the path only in its working text; the variable itself keeps the path as it
    // was set.
    EXPECT_EQ(getStringVariable(context_, 2), c.path);
  }
  // Set by the instructions, the variable is an ordinary one again.
  setStringVariable(context_, 2, "@N1@");
  String text("@S2@");
  in.substituteVariables(text, "");
  EXPECT_EQ(text, "4");
}

TEST_F(InstructionsTest, SubstitutionFailures) {
  Instructions& in = lines({"//"});
  setStringVariable(context_, 1, "abc");
  // Wraps each text in a callable for the error helpers and copies it on each call, because
  // substitution works on its argument in place.
  auto substitute = [&](const char* text) {
    return [&in, text] {
      String copy(text);
      in.substituteVariables(copy, "");
    };
  };
  // The message is the context, a blank and the reason; with an empty context the blank remains in
  // front.
  EXPECT_EQ(instructionsError(substitute("")), " Empty expression.");
  EXPECT_EQ(instructionsError(substitute("@")), " Invalid variable specification.");
  // The first pass gives a@babc, because @@ shrinks to @ and S1 is replaced. That replacement
  // brings a second pass, which finds a single @ with nothing to close it.
  EXPECT_EQ(instructionsError(substitute("a@@b@S1@")), " Invalid variable specification.");
  // A malformed or out-of-range reference is reported by the reference parser as a
  // LauncherException, not as an InstructionsException.
  EXPECT_EQ(launcherError(substitute("@S11@")), " Variable number is invalid (11)");
  EXPECT_EQ(launcherError(substitute("@N6@")), " Variable number is invalid (6)");
  EXPECT_EQ(
      launcherError(substitute("@X1@")),
      " Invalid variable reference (X1). Must use N or S as the variable type, e.g. N2 or S1.");
  EXPECT_EQ(launcherError(substitute("@N@")),
            " Variable references must be at least 2 characters (e.g. N1 and S10).");
}

// Endless expansion has several shapes. With x@S1@ the value goes back on top of the pending text,
// so a single pass would never finish; with @@S1@@ each pass finishes but leaves a new reference
// for the next. The limits must therefore hold inside a pass as well as between passes.
TEST_F(InstructionsTest, SelfReferenceStopsWithAnError) {
  Instructions& in = lines({"//"});
  const std::string tail(100 * 1024, 'x');
  const struct {
    const char* name;
    std::string s1;
    std::string text;
  } cases[] = {
      {"grows by a byte", "x@S1@", "@S1@"},
      {"cycle of two", "@S2@", "@S2@"},
      {"grows by 100 KiB", "@S1@" + tail, "@S1@"},
      {"100 KiB name", "@S1" + tail + "@", "@S1@"},
      {"a new reference every pass", "@@S1@@", "@S1@" + tail},
      {"100 KiB of references", "@S1@", repeated("@S1@", 25 * 1024)},
  };
  // Closes the cycle for the second case, where S1 holds @S2@.
  setStringVariable(context_, 2, "@S1@");
  for (const auto& c : cases) {
    setStringVariable(context_, 1, String(c.s1.c_str()));
    String copy(c.text.c_str());
    std::string message = instructionsError([&] { in.substituteVariables(copy, "ctx"); });
    EXPECT_EQ(message, "ctx Too many variable substitutions; a variable may refer to itself.")
        << c.name;
    // The argument is assigned only after a pass that replaced nothing, so running into the limit
    // cannot leave a half-expanded text.
    EXPECT_EQ(copy.str(), c.text) << c.name;  // left as it was
  }
}

// The work limit grows with the input and with the value of each variable on its first use, so a
// large but finite expansion must not be taken for a self reference.
TEST_F(InstructionsTest, LongValuesExpandInFull) {
  Instructions& in = lines({"//"});
  const std::string value(1024 * 1024, 'v');
  setStringVariable(context_, 1, String(value.c_str()));
  setStringVariable(context_, 2, "@S1@-@S1@");
  String text("<@S2@@S2@>");
  in.substituteVariables(text, "");
  // Each S2 gives two values and a dash; two of them with the angle brackets make four values and
  // 4 bytes.
  EXPECT_EQ(text.length(), 4 * value.size() + 4);
  // The opening bracket shifts the text by one, so this offset is the last v of the first value,
  // followed by the dash and the next value.
  EXPECT_EQ(text.str().substr(value.size(), 3), "v-v");
}

TEST_F(InstructionsTest, NumbersAndBooleans) {
  Instructions& in = lines({"//"});
  setNumberVariable(context_, 1, 2);
  // Leading blanks are skipped and reading stops at the first byte that is not a digit; only a
  // text with no number at the front fails.
  EXPECT_EQ(in.evaluateNumber(" 12abc", ""), 12);
  EXPECT_EQ(in.evaluateShort("-7", ""), -7);
  EXPECT_TRUE(in.evaluateBoolean("1", ""));
  EXPECT_FALSE(in.evaluateBoolean("0x", ""));
  EXPECT_EQ(instructionsError([&] { in.evaluateNumber("abc", ""); }),
            "Invalid numeric expression (abc)");
  // S1 is not set, so the text becomes z, and the message quotes it after substitution.
  EXPECT_EQ(instructionsError([&] { in.evaluateShort("@S1@z", ""); }),
            " Invalid numeric expression (z)");
  EXPECT_EQ(instructionsError([&] { in.evaluateBoolean("2", ""); }), " Invalid boolean value (2)");
  // N1 holds 2, which is neither 0 nor 1; here the message quotes the text before substitution.
  EXPECT_EQ(instructionsError([&] { in.evaluateBoolean("@N1@", ""); }),
            " Invalid boolean value (@N1@)");
}

TEST_F(InstructionsTest, Values) {
  Instructions& in = lines({"//"});
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"hello world", "hello"},
      {"\"hello world\"", "hello world"},
      {"\"a\"\"b\"", "a\"b"},
      {"\"quoted\" dropped", "quoted"},
      {"", ""},
  };
  for (const auto& c : cases) {
    String text(c.text);
    in.evaluateValue(text, "");
    EXPECT_EQ(text, c.expected) << c.text;
  }
  // An empty text is a valid empty value, but a pair of quotes with nothing between them is an
  // error.
  EXPECT_EQ(instructionsError([&] {
              String text("\"\"");
              in.evaluateValue(text, "");
            }),
            " Empty expression.");
  // Compares only the first 43 bytes, the fixed part of the message; what follows "near" is not
  // checked.
  EXPECT_EQ(launcherError([&] {
              String text("\"open");
              in.evaluateValue(text, "");
            }).substr(0, 43),
            "Expected double quote to end argument near ");
}

TEST_F(InstructionsTest, FileArgumentOfLaunch) {
  Instructions& in = lines({"//"});
  String line("LAUNCH \"C:\\My JVM\\x.jvm\" 5");
  // The byte after "LAUNCH " and thus the opening quote, just where nextToken leaves position
  // after the command word.
  uint32_t position = 7;
  String file;
  in.readFileArgument(line, position, file, "ctx");
  EXPECT_EQ(file, "C:\\My JVM\\x.jvm");
  String word;
  // The quoted argument must leave position where the next word can be read, since LAUNCH takes
  // its seconds from there.
  ASSERT_TRUE(nextToken(line, position, word));
  EXPECT_EQ(word, "5");

  EXPECT_EQ(launcherError([&] {
              String open("LAUNCH \"C:\\x 5");
              uint32_t at = 7;
              in.readFileArgument(open, at, file, "ctx");
            }),
            "Expected ending quote in \"C:\\x 5:  ctx");
}

TEST_F(InstructionsTest, Labels) {
  // The whole line has to match, so ":DONE  x" does not define DONE; of two equal labels the first
  // one counts.
  Instructions& in = lines({":FIRST", ":DONE  x", ":TWICE", ":TWICE"});
  EXPECT_EQ(in.findLabel("FIRST"), 0);
  EXPECT_EQ(in.findLabel("TWICE"), 2);
  setStringVariable(context_, 3, "FIRST");
  EXPECT_EQ(in.findLabel("@S3@"), 0);
  EXPECT_EQ(instructionsError([&] { in.findLabel("DONE"); }), "Label not found (DONE)");
  // S4 is not set; the message names the label as written, since its value would show nothing.
  EXPECT_EQ(instructionsError([&] { in.findLabel("@S4@"); }),
            "Label @S4@ resolved to a blank string. Labels cannot be blank.");
}

struct RunCase {
  const char* name;
  std::vector<const char*> lines;
  int32_t result;     // when no error is expected
  const char* error;  // the InstructionsException message, or null
  // Counted from 1, unlike the index that findLabel returns; 0 in the rows that expect no error.
  int32_t errorLine;
};

// Rows that place NOT_A_COMMAND or FOO behind a jump or an EXIT prove the skipping, as executing
// such a line would throw. In "set and jump", N1 is 0, so JMP0 goes to :ELSE at index 3 and index
// 2 is never read.
const RunCase kRuns[] = {
    {"empty", {}, 0, nullptr, 0},
    {"set and jump",
     {"SET N1 = 0", "JMP0 @N1@ ELSE", "NOT_A_COMMAND", ":ELSE", "SET S2 = \"two words\""},
     0,
     nullptr,
     0},
    {"goto skips", {"GOTO END", "FOO", ":END"}, 0, nullptr, 0},
    {"jmp0 not taken ignores a missing label", {"JMP0 1 MISSING"}, 0, nullptr, 0},
    {"jmp0 does not jump on a negative value",
     {"JMP0 -1 END", "NOT_A_COMMAND", ":END"},
     0,
     "Invalid command (NOT_A_COMMAND). ",
     2},
    {"comment", {"// a comment", "//"}, 0, nullptr, 0},
    {"lower-case command", {"find_jvm 1 1"}, 0, "Invalid command (find_jvm). ", 1},
    {"comment without blank", {"//text"}, 0, "Invalid command (//text). ", 1},
    {"goto missing label", {"//", "GOTO NOWHERE"}, 0, "Label not found (NOWHERE)", 2},
    {"goto without label",
     {"GOTO"},
     0,
     "The GOTO command requires a label as its only argument.",
     1},
    {"jmp0 without value", {"JMP0"}, 0, " Empty expression.", 1},
    {"jmp0 without label", {"JMP0 0"}, 0, "JMP0 requires a jump label as its second argument.", 1},
    {"find_jvm one argument",
     {"FIND_JVM 1"},
     0,
     "The second argument to FIND_JVM should be a 1 if a find failure message should be displayed "
     "in a UI or 0 if no message should be displayed.",
     1},
    {"find_jvm bad boolean", {"FIND_JVM 2 1"}, 0, " Invalid boolean value (2)", 1},
    {"install_jvm 3",
     {"INSTALL_JVM 3"},
     0,
     "The first argument to INSTALL_JVM should be a 0, 1 or 2.",
     1},
    {"install_jvm x", {"INSTALL_JVM x"}, 0, "Invalid numeric expression (x)", 1},
    {"verify third",
     {"VERIFY 0 0"},
     0,
     "The third argument to VERIFY should be the file index number of the jvm file.",
     1},
    {"launch seconds",
     {"LAUNCH file.jvm"},
     0,
     "The second argument to LAUNCH should be the number of seconds to display the UI during the "
     "launch.",
     1},
    {"ilaunch first",
     {"ILAUNCH"},
     0,
     "The first argument to ILAUNCH should be the file index number of the jvm file.",
     1},
    {"set without equals", {"SET N1 5"}, 0, "SET statement is missing =.", 1},
    {"set bad variable",
     {"SET X1 = 5"},
     0,
     "Invalid variable specified on left hand side of SET statement. Invalid variable reference "
     "(X1). "
     "Must use N or S as the variable type, e.g. N2 or S1.",
     1},
    {"set number from nothing",
     {"SET N1 ="},
     0,
     "Invalid value specified for SET command Invalid numeric expression in ",
     1},
    // EXIT ends the lines with its value: nothing after it runs.
    {"exit ends the lines", {"EXIT 3", "NOT_A_COMMAND"}, 3, nullptr, 0},
    {"exit after a jump", {"SET N2 = 7", "GOTO OUT", "EXIT 1", ":OUT", "EXIT @N2@"}, 7, nullptr, 0},
    {"exit negative", {"EXIT -2"}, -2, nullptr, 0},
    {"exit without value",
     {"//", "EXIT"},
     0,
     "The EXIT command requires the exit value as its only argument.",
     2},
    {"exit not a number", {"EXIT x"}, 0, "Invalid numeric expression (x)", 1},
};

// Each row runs as a test of its own with a new fixture, so variables set by one row are not seen
// by another.
class RunTest : public InstructionsTest, public testing::WithParamInterface<RunCase> {};

TEST_P(RunTest, ExecutesOrFailsAtItsLine) {
  const RunCase& c = GetParam();
  Instructions& in = lines(c.lines);
  if (!c.error) {
    EXPECT_EQ(in.execute(commands_), c.result) << c.name;
    return;
  }
  int32_t line = 0;
  EXPECT_EQ(instructionsError([&] { in.execute(commands_); }, &line), c.error) << c.name;
  EXPECT_EQ(line, c.errorLine) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, RunTest, testing::ValuesIn(kRuns));

TEST_F(InstructionsTest, SetStoresAndCopies) {
  // S1 is 12abc, so N1 takes the leading 12 while S3 takes the whole word; "ignored" is dropped
  // because an unquoted value is one word.
  Instructions& in = lines({"SET N2 = 5", "SET S1 = 12abc", "SET N1 = @S1@",
                            "SET S3 = @S1@ ignored", "SET S4 = \"a b\"", "SET S5 = "});
  setStringVariable(context_, 5, "to be emptied");
  EXPECT_EQ(in.execute(commands_), 0);
  EXPECT_EQ(getNumberVariable(context_, 2), 5);
  EXPECT_EQ(getNumberVariable(context_, 1), 12);
  EXPECT_EQ(getStringVariable(context_, 3), "12abc");
  EXPECT_EQ(getStringVariable(context_, 4), "a b");
  EXPECT_EQ(getStringVariable(context_, 5), "");
}

TEST_F(InstructionsTest, SetStringThenJmp0DoesNotJump) {
  // S3 and N3 are separate, and JMP0 sees the 5 of S3. As 5 is not 0 the jump is not taken, and N3
  // becomes 1.
  Instructions& in = lines({"SET S3 = 5", "JMP0 @S3@ L", "SET N3 = 1", ":L"});
  EXPECT_EQ(in.execute(commands_), 0);
  EXPECT_EQ(getNumberVariable(context_, 3), 1);
}

TEST_F(InstructionsTest, JvmCommandsGetTheirEvaluatedArguments) {
  Instructions& in =
      lines({"SET N2 = 4", "SET S1 = \"C:\\My JVM\\x.jvm\"", "FIND_JVM 1 0", "VERIFY 0 1 @N2@",
             "INSTALL_JVM 2", "LAUNCH @S1@ 7", "ILAUNCH 3 -2", "EXECUTE_LAUNCHER 5"});
  commands_.launchResult.exitCode = 42;
  // Both launches return 42, and EXECUTE_LAUNCHER after them does not change the result.
  EXPECT_EQ(in.execute(commands_), 42);
  EXPECT_EQ(commands_.calls,
            (std::vector<std::string>{"FIND_JVM 1 0", "VERIFY 0 1 4", "INSTALL_JVM 2",
                                      "LAUNCH C:\\My JVM\\x.jvm 7", "ILAUNCH 3 -2",
                                      "EXECUTE_LAUNCHER 5"}));
}

TEST_F(InstructionsTest, LastLaunchGivesTheResultAndTheErrorOutput) {
  // The SET after the launch shows that only certain commands touch the result.
  Instructions& in = lines({"LAUNCH a.jvm 0", "SET N1 = 1"});
  commands_.launchResult.exitCode = 3;
  commands_.launchResult.errorOutput = "Exception in thread main";
  RunResult result = runInstructions(&in, commands_);
  EXPECT_EQ(result.exitValue, 3);
  EXPECT_EQ(result.launchErrorOutput, "Exception in thread main");
  // A null pointer means a run without instructions and gives -1 without calling a command.
  EXPECT_EQ(runInstructions(nullptr, commands_).exitValue, -1);
}

TEST_F(InstructionsTest, ALaunchWithNothingToLaunchKeepsTheEarlierErrorOutput) {
  Instructions& in = lines({"LAUNCH a.jvm 0", "ILAUNCH 9 0"});
  commands_.launchResult.exitCode = 3;
  commands_.launchResult.errorOutput = "Exception in thread main";
  LaunchResult nothing;
  nothing.exitCode = -1;
  nothing.launched = false;
  commands_.ilaunchResult = nothing;
  RunResult result = runInstructions(&in, commands_);
  // The exit value comes from the second launch although it started nothing; only the error output
  // is kept from the first.
  EXPECT_EQ(result.exitValue, -1);
  EXPECT_EQ(result.launchErrorOutput, "Exception in thread main");
}

}  // namespace
}  // namespace tw
