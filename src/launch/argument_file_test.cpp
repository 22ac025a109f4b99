/*
 * Checks how an overlong Java command is shortened, from the smallest step to the whole. Tables
 * first pin the quoting of a single file line, the index at which the options stop, and the
 * release read from a version text. The fixture then hands commandWithinSystemLimit a command with
 * an oversized class path and a JVM directory whose release file, or a recorded version, decides
 * whether an argument file may be used.
 */
#include "launch/argument_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "launch/java_version.h"
#include "launch/testing/launch_support.h"
#include "process/command_limit.h"

namespace tw {
namespace {

using testing_support::failureOf;
using testing_support::kWindows;

TEST(ArgumentFileLineTest, QuotesAndEscapesByJavasRules) {
  struct {
    const char* argument;
    const char* line;
  } cases[] = {
      {"-cp", "\"-cp\"\n"},
      {"", "\"\"\n"},
      {"C:\\Program Files\\a.jar;b.jar", "\"C:\\\\Program Files\\\\a.jar;b.jar\"\n"},
      {"C:\\dir\\", "\"C:\\\\dir\\\\\"\n"},
      {"-Dq=say \"hi\"", "\"-Dq=say \\\"hi\\\"\"\n"},
      // A line break would end the quoted string: it is escaped.
      {"-Dm=one\ntwo\r\nthree", "\"-Dm=one\\ntwo\\r\\nthree\"\n"},
      // What outside quotes would separate, begin a comment or name a file.
      {"\t# 'x' @y ", "\"\t# 'x' @y \"\n"},
      {"\\n", "\"\\\\n\"\n"},
  };
  for (const auto& c : cases) {
    String text("before\n");
    appendArgumentFileLine(text, c.argument);
    EXPECT_EQ(text.str(), std::string("before\n") + c.line) << c.argument;
  }
}

// Splits the command as commandWithinSystemLimit does, so the program is element 0 and an expected
// end of 1 means that nothing may move.
std::vector<sys::ArgumentSpan> spans(const char* command) {
  std::vector<sys::ArgumentSpan> arguments;
  sys::splitCommandLine(String(command), arguments);
  return arguments;
}

// In the second case -cp and its value are arguments 1 and 2, -Dx=1 and -Xmx1g are 3 and 4, and
// Main stops the walk at 5, so -y is not looked at. A -cp without a value counts as one argument,
// which gives 2.
TEST(EndOfJvmOptionsTest, EndsAtTheMainClassOrWhatStandsForIt) {
  struct {
    const char* command;
    size_t end;
  } cases[] = {
      {"java -cp a.jar Main x", 3},
      {"java -cp a.jar -Dx=1 -Xmx1g Main -y", 5},
      {"java Main -cp x", 1},
      {"java -cp a.jar", 3},
      {"java -cp", 2},
      // Options whose value is the next argument, not the main class.
      {"java -classpath a --class-path b --module-path m -p m --add-modules x Main", 11},
      {"java --add-opens a/b=c --add-exports a/b=c --enable-native-access m --source 11 F.java", 9},
      // The main class as a jar or a module, with its arguments, stays.
      {"java -Dx=1 -jar app.jar a", 2},
      {"java -Dx=1 -m mod/Main a", 2},
      {"java -Dx=1 --module mod/Main a", 2},
      {"java -Dx=1 --module=mod/Main a", 2},
      // An argument file of the command's own is expanded by the JVM where
      // it stands, and an argument file cannot name another.
      {"java -Dx=1 @own.args -Dy=2 Main", 2},
      {"java -cp @own.args Main", 2},
      {"java -Dx=1 --disable-@files -Dy=2 Main", 2},
      {"java \"\" Main", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(endOfJvmOptions(spans(c.command)), c.end) << c.command;
  }
}

// A leading "1." makes the second number the release, so 1.8.0_292 is 8, while a lone 1 stays 1.
// Text that does not begin with a number gives 0, which is below kFirstArgumentFileRelease, so
// such a JVM gets no argument file.
TEST(JavaVersionTest, FeatureReleaseOfTheOldAndTheNewForm) {
  struct {
    const char* version;
    int32_t release;
  } cases[] = {
      {"1.8.0_292", 8}, {"1.4.2", 4},  {"1.0", 0},    {"9", 9}, {"9.0.4", 9}, {"11.0.2", 11},
      {"17", 17},       {"21-ea", 21}, {"25+36", 25}, {"", 0},  {"x11", 0},   {"1", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(javaFeatureRelease(c.version), c.release) << c.version;
}

class ArgumentFileTest : public testing_support::LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    home_ = scratch_.makeDir("jre");
    // Longer than one argument may be on Linux and than a whole command
    // line on Windows.
    classpath_ = std::string(140000, 'a');
  }

  // A command whose class path alone is too long.
  String longCommand(const std::string& rest = "Main \"app arg\"") const {
    // Two blanks follow the program here but one in the shortened command, which is put together
    // anew after the program. The escaped quotes in -Dq are there to be taken off by the split and
    // put back by appendArgumentFileLine.
    return String("\"" + joinPath(home_, "bin/java").str() + "\"  -cp " + classpath_ +
                  " \"-Dq=a \\\"b\\\"\" " + rest);
  }

  void release(const std::string& text) { scratch_.makeFile("jre/release", text); }

  String home_;
  // Its 140000 characters exceed both limits named in the last test, 32766 for a command line and
  // 131071 for one argument.
  std::string classpath_;
};

TEST_F(ArgumentFileTest, ACommandTheSystemTakesStaysAsItIs) {
  const String command("\"java\" -cp a.jar Main");
  release("JAVA_VERSION=\"11.0.2\"\n");
  EXPECT_EQ(commandWithinSystemLimit(context_, home_, command), command);
  EXPECT_EQ(context_.removals.directories.count(), 0) << "nothing is written";
}

TEST_F(ArgumentFileTest, TheJvmOptionsOfALongCommandGoIntoAFile) {
  release("IMPLEMENTOR=\"x\"\nJAVA_VERSION=\"11.0.2\"\nOS_NAME=\"y\"\n");
  const String command = longCommand();
  const String shorter = commandWithinSystemLimit(context_, home_, command);
  ASSERT_EQ(context_.removals.directories.count(), 1);
  const String path = joinPath(context_.removals.directories.at(0), "java.args");
  EXPECT_EQ(shorter.str(), "\"" + joinPath(home_, "bin/java").str() + "\" \"@" + path.str() +
                               "\" Main \"app arg\"");
  EXPECT_EQ(testing_support::readFile(path),
            "\"-cp\"\n\"" + classpath_ + "\"\n\"-Dq=a \\\"b\\\"\"\n");
  EXPECT_TRUE(sys::measureCommandLine(shorter).fits());
  // The count is end - 1: -cp, its value and -Dq are arguments 1 to 3, and the walk ends at 4.
  EXPECT_NE(log_.text().find("3 JVM options go into the argument file " + path.str() +
                             ", and the command is: " + shorter.str()),
            std::string::npos)
      << log_.text();
}

// The recorded version and the release file contradict each other in both halves, so the outcome
// shows which one was used: first 17.0.9 against 1.8.0_292, then 1.8.0_292 against 21.
TEST_F(ArgumentFileTest, TheVerifiersAnswerComesBeforeTheReleaseFile) {
  release("JAVA_VERSION=\"1.8.0_292\"\n");
  context_.javaVersions.record(home_, "17.0.9");
  EXPECT_NE(commandWithinSystemLimit(context_, home_, longCommand()), longCommand());
  context_.javaVersions.record(home_, "1.8.0_292");
  release("JAVA_VERSION=\"21\"\n");
  EXPECT_NE(failureOf([&] {
              commandWithinSystemLimit(context_, home_, longCommand());
            }).find("Java 1.8.0_292 reads no argument file"),
            std::string::npos);
}

TEST_F(ArgumentFileTest, WhatCannotBeShortenedFailsWithTheLength) {
  struct {
    const char* what;
    const char* release;  // null: no release file
    String command;
    std::string reason;
  } cases[] = {
      {"Java 8", "JAVA_VERSION=\"1.8.0_292\"\n", longCommand(),
       " Java 1.8.0_292 reads no argument file (Java 9 and later do)."},
      {"unknown release", nullptr, longCommand(),
       " The Java release of the JVM is not known, so its options cannot go into an "
       "argument file."},
      {"no JVM options", "JAVA_VERSION=\"11\"\n", String("java Main " + classpath_),
       " It has no JVM options that could go into an argument file."},
      // What follows is the size of the rest, the program and the file's
      // path included.
      {"the program's arguments are too long", "JAVA_VERSION=\"11\"\n",
       longCommand("Main " + classpath_),
       " Its JVM options could go into an argument file, but without them "},
  };
  for (const auto& c : cases) {
    (void)sys::deleteFile(joinPath(home_, "release"));
    // The file of the round before is deleted above, so a null leaves the JVM without a version
    // instead of with an old one.
    if (c.release) release(c.release);
    const sys::CommandLineSize size = sys::measureCommandLine(c.command);
    ASSERT_FALSE(size.fits()) << c.what;
    const std::string failure =
        failureOf([&] { commandWithinSystemLimit(context_, home_, c.command); });
    const std::string expected = commandTooLongText("The Java command", size).str() + c.reason;
    EXPECT_EQ(failure.substr(0, expected.size()), expected) << c.what;
    // A reason ending in a blank marks the case whose message goes on with the size of the
    // shortened command; the others must match to the last character.
    if (c.reason.back() != ' ') {
      EXPECT_EQ(failure, expected) << c.what;
    } else {
      // std::string::substr throws when the start lies past the end, so a message shorter than
      // expected is cut at its own length and fails the check below instead.
      const std::string rest = failure.substr(std::min(expected.size(), failure.size()));
      const bool sized =
          rest.find(" characters, and the system takes at most 32766.") != std::string::npos ||
          rest.find(" bytes, and the system takes at most 131071 in one argument.") !=
              std::string::npos;
      EXPECT_TRUE(sized) << failure;
    }
  }
  // The last case gets as far as newTempDir, because the file's path is part of the shorter
  // command that is measured. A directory may therefore be listed here, but the file is written
  // after that check.
  for (int32_t i = 0; i < context_.removals.directories.count(); ++i) {
    EXPECT_FALSE(testing_support::fileExists(
        joinPath(context_.removals.directories.at(i), "java.args").str()))
        << "nothing is written for a command that stays too long";
  }
}

}  // namespace
}  // namespace tw
