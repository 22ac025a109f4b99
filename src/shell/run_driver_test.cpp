/*
 * Drives the option loop and the final handler with made-up argument lists and checks the
 * settings, the two output streams, the log and the exit value. DriverTest calls runDriver
 * directly on a LauncherRun that shares the fixture's context, while LauncherRunTest goes through
 * runLauncher. Many lists end in "-tw:version", which turns the default run off, so the test sees
 * just the effect of the options. The last tests cover the launcher kind byte and the path
 * accessors of RunSettings.
 */
#include "shell/run_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/paths.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "core/message_text.h"
#include "core/run_settings.h"
#include "core/testing/test_files.h"
#include "instructions/variables.h"
#include "payload/file_layout.h"
#include "platform/system.h"
#include "shell/launcher_app.h"
#include "shell/run_modes.h"
#include "shell/testing/status_line_support.h"

namespace tw {
namespace {

// This repeats the literal in runDriver, which has no message code to look it up by.
const char kMissingOriginal[] = "Missing original launcher file name.";

const bool kWindows = sys::kPathSeparator == '\\';
// A home that is absolute on the platform of the test.
const char* const kAbsoluteHome = kWindows ? "C:\\jdk" : "/opt/jdk";

// name below the current directory.
std::string inCurrentDirectory(const std::string& name) {
  // An empty name is used too, to get at the drive of the current directory.
  String directory;
  EXPECT_TRUE(sys::currentDirectory(directory).ok());
  return joinPath(directory, String(name.c_str())).str();
}

StringList listOf(const std::vector<std::string>& items) {
  StringList list;
  for (const std::string& item : items) list.append(String(item.c_str()));
  return list;
}

std::vector<std::string> itemsOf(const StringList& list) {
  std::vector<std::string> items;
  for (int32_t i = 0; i < list.count(); ++i) items.push_back(list.at(i).str());
  return items;
}

void writeFile(const std::string& path, const std::string& bytes) {
  testing_support::writeFile(path, bytes);
}

// Read as text: the run log has the system's line ends, CR LF on Windows.
std::string readFile(const std::string& path) {
  const std::string bytes = testing_support::readFile(path);
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR directly before an LF is dropped: "a\r\nb\rc" becomes "a\nb\rc".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

// Holds one context that the run, the console launcher and the log checks share. GoogleTest builds
// a new fixture for each test, but several drive calls within one test work on the same settings,
// so a flag set by one table row is still set in the next unless the test resets it.
class DriverTest : public testing::Test {
 protected:
  void SetUp() override {
    context_.log.runLogPath = String();
    context_.log.separatorWritten = false;
    testing_support::resetUiState(context_, &console_);
  }
  void TearDown() override {
    // console_ is about to be destroyed with the fixture, so the reset passes no launcher this
    // time.
    testing_support::resetUiState(context_, nullptr);
    context_.log.runLogPath = String();
    // The result of remove is ignored, because some of these paths were never created, such as the
    // missing launcher file.
    for (const std::string& path : tempPaths_) std::remove(path.c_str());
  }

  // A path in the temporary directory, unique to the test; removed after it.
  std::string tempPath(const char* name) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The test's name keeps tests apart, while the same name asked for twice within one test gives
    // the same path. In the test MissingValues, "a" would end in "tw_MissingValues_a".
    tempPaths_.push_back(testing::TempDir() + "tw_" + test->name() + "_" + name);
    return tempPaths_.back();
  }

  // Runs the driver; what it printed goes to output, what it wrote to
  // standard error to errors_.
  int32_t drive(const std::vector<std::string>& args, std::string& output) {
    // GoogleTest allows one capture per stream at a time, so a test must not call this while it
    // captures a stream itself.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // This bypasses runLauncher, so the launcher's paths and commandLineArgs stay as the test left
    // them, and a LauncherException would reach the test.
    int32_t result = runDriver(*run_, listOf(args)).exitValue;
    errors_ = testing::internal::GetCapturedStderr();
    output = testing::internal::GetCapturedStdout();
    return result;
  }

  // Declared before run_ and console_, which are built from it and must be destroyed first.
  RunContext context_;
  // Held by pointer so that a test can put a fresh run in its place between rows.
  std::unique_ptr<LauncherRun> run_ = std::make_unique<LauncherRun>(context_);
  ConsoleLauncher console_{context_};
  std::vector<std::string> tempPaths_;
  std::string errors_;
};

TEST_F(DriverTest, VersionPrintsAndRunsNothingElse) {
  std::string output;
  EXPECT_EQ(drive({"-tw:version"}, output), 0);
  EXPECT_EQ(output, "2.52\n");
}

// The version is printed as soon as its option is read, so a silent option after it comes too
// late. In the last row the first "-tw:version" prints and the second does not.
TEST_F(DriverTest, SilentSilencesOnlyWhatFollows) {
  const struct {
    std::vector<std::string> args;
    const char* output;
  } cases[] = {
      {{"-tw:silent", "-tw:version"}, ""},
      {{"-tw:version", "-tw:silent"}, "2.52\n"},
      {{"-silent", "-tw:version"}, ""},
      {{"-tw:version", "-tw:silent", "-tw:version"}, "2.52\n"},
  };
  for (const auto& row : cases) {
    // The context outlives the row, and without this reset the first row's silent mode would also
    // empty the second row's output.
    context_.settings.silentMode = false;
    std::string output;
    EXPECT_EQ(drive(row.args, output), 0);
    EXPECT_EQ(output, row.output) << row.args[0];
  }
}

TEST_F(DriverTest, ValueOptionsStoreTheirSettings) {
  std::string output;
  EXPECT_EQ(
      drive({"-tw:tempdir", "D:\\tmp", "-tw:javahome", kAbsoluteHome, "-cp:p", "a.jar", "-cp:a",
             "b.jar;c.jar", "-tw:orig", "C:\\apps\\setup.exe", "-tw:log", "run.log", "-tw:version"},
            output),
      0);
  EXPECT_EQ(context_.settings.tempDirOption.str(), "D:\\tmp");
  EXPECT_EQ(context_.settings.userJavaHome.str(), kAbsoluteHome);
  EXPECT_EQ(context_.settings.classpathPrepend.str(), "a.jar");
  EXPECT_EQ(context_.settings.classpathAppend.str(), "b.jar;c.jar");
  EXPECT_TRUE(context_.settings.originalLauncherGiven);
  EXPECT_EQ(context_.settings.originalLauncherFile().str(), "C:\\apps\\setup.exe");
  EXPECT_EQ(context_.settings.originalLauncherDirectory().str(), "C:\\apps");
  EXPECT_EQ(context_.log.runLogPath.str(), "run.log");
  // The loop steps over the values, so none of them may turn up among the application's arguments.
  EXPECT_TRUE(context_.settings.passThroughArgs.count() == 0);
  EXPECT_FALSE(context_.settings.consoleRequested);
}

// The first ten arguments form five pairs of option and value, which leaves the last "-tw:version"
// as the one that acts as an option. That is why the version is printed once and silent mode stays
// off although "-tw:silent" and "-silent" both occur.
TEST_F(DriverTest, AValueIsTheNextArgumentWhateverItLooksLike) {
  std::string output;
  EXPECT_EQ(drive({"-tw:javahome", "-tw:version", "-tw:tempdir", "-tw:silent", "-cp:p", "",
                   "-tw:log", "-tw:in", "-tw:orig", "-silent", "-tw:version"},
                  output),
            0);
  // Even a value that looks like an option is treated as a relative path.
  EXPECT_EQ(context_.settings.userJavaHome.str(), inCurrentDirectory("-tw:version"));
  EXPECT_EQ(context_.settings.tempDirOption.str(), "-tw:silent");
  EXPECT_EQ(context_.settings.classpathPrepend.str(), "");
  EXPECT_EQ(context_.log.runLogPath.str(), "-tw:in");
  EXPECT_EQ(context_.settings.originalLauncherPath.str(), "-silent");
  EXPECT_FALSE(context_.settings.silentMode);
  EXPECT_EQ(context_.settings.passThroughArgs.count(), 0);
  EXPECT_EQ(output, "2.52\n");
}

// Settings are overwritten, but "-tw:version" acts each time it is read and so prints twice.
TEST_F(DriverTest, RepeatedOptionsKeepTheLaterValue) {
  std::string output;
  drive({"-tw:javahome", "A", "-tw:javahome", "B", "-cp:a", "x", "-cp:a", "y", "-tw:version",
         "-tw:version"},
        output);
  EXPECT_EQ(context_.settings.userJavaHome.str(), inCurrentDirectory("B"));
  EXPECT_EQ(context_.settings.classpathAppend.str(), "y");
  EXPECT_EQ(output, "2.52\n2.52\n");
}

TEST_F(DriverTest, ARelativeJavaHomeIsTakenFromTheCurrentDirectory) {
  // The Java program runs in the launcher's folder: the home that was
  // checked must be the one that is launched.
  struct {
    // For ".." on Windows with the current directory C:\a\b, the two directoryOf calls cut
    // C:\a\b\x down to C:\a, which gives C:\a\jdk. Elsewhere the ".." stays in the path.
    std::string given;
    std::string stored;
  } cases[] = {
      {"jdk", inCurrentDirectory("jdk")},
      // Windows also takes out the "..".
      {std::string("..") + sys::kPathSeparator + "jdk",
       kWindows ? joinPath(directoryOf(directoryOf(String(inCurrentDirectory("x").c_str()))), "jdk")
                      .str()
                : inCurrentDirectory("../jdk")},
      {kAbsoluteHome, kAbsoluteHome},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string output;
    // The settings carry over from row to row. The last row therefore also shows that an empty
    // value replaces the absolute home stored before it.
    drive({"-tw:javahome", c.given, "-tw:version"}, output);
    EXPECT_EQ(context_.settings.userJavaHome.str(), c.stored) << c.given;
  }
  if (kWindows) {
    // A path from the root of the current drive gets that drive.
    std::string output;
    drive({"-tw:javahome", "\\jdk", "-tw:version"}, output);
    // The first two characters are the drive letter and its colon, so on drive C the result is
    // C:\jdk. This needs a current directory on a lettered drive.
    EXPECT_EQ(context_.settings.userJavaHome.str(), inCurrentDirectory("").substr(0, 2) + "\\jdk");
  }
}

// Options are matched exactly: another case or a trailing blank makes an argument the
// application's own. "-accessibility" arrives as "-console", and "-tw:javaconsole" is not passed
// on at all.
TEST_F(DriverTest, OtherArgumentsReachTheApplicationInOrder) {
  std::string output;
  drive({"-Dx=1", "-silent", "-accessibility", "app arg", "-tw:javaconsole", "-console", "",
         "-TW:VERSION", "-tw:version ", "\"", "-tw:version"},
        output);
  EXPECT_EQ(itemsOf(context_.settings.passThroughArgs),
            (std::vector<std::string>{"-Dx=1", "-silent", "-console", "app arg", "-console", "",
                                      "-TW:VERSION", "-tw:version ", "\""}));
  EXPECT_TRUE(context_.settings.consoleRequested);
  EXPECT_TRUE(context_.settings.silentMode);
  // The final "-tw:version" prints nothing because "-silent" was read earlier.
  EXPECT_EQ(output, "");
}

TEST_F(DriverTest, ConsoleOptionsEachRequestTheConsole) {
  for (const char* option : {"-tw:javaconsole", "-accessibility", "-console"}) {
    // Without the reset, the first option's request would make the later rows pass by themselves.
    context_.settings.consoleRequested = false;
    std::string output;
    drive({option, "-tw:version"}, output);
    EXPECT_TRUE(context_.settings.consoleRequested) << option;
  }
}

TEST_F(DriverTest, MissingValues) {
  const struct {
    const char* option;
    int32_t result;
    std::string message;  // on standard error, after the version on standard output
  } cases[] = {
      {"-tw:log", -1, messageForCode(kMessageMissingLogFile).str() + "\n"},
      {"-tw:orig", -1, std::string(kMissingOriginal) + "\n"},
      {"-tw:in", -1, messageForCode(kMessageMissingInputFile).str() + "\n"},
      {"-tw:tempdir", 0, ""},
      {"-tw:javahome", 0, ""},
      {"-cp:p", 0, ""},
      {"-cp:a", 0, ""},
  };
  for (const auto& row : cases) {
    std::string output;
    // The option stands last so that it has no value. "-tw:version" goes first to turn the default
    // run off, whose outcome would otherwise replace the result under test.
    EXPECT_EQ(drive({"-tw:version", row.option}, output), row.result) << row.option;
    EXPECT_EQ(output, "2.52\n") << row.option;
    EXPECT_EQ(errors_, row.message) << row.option;
  }
  EXPECT_FALSE(context_.settings.originalLauncherGiven);
}

TEST_F(DriverTest, InputFileThatRunsTheInstructionsTurnsTheDefaultRunBackOn) {
  // A launcher without payload; the instructions come from the input file
  // and leave a mark in S1 when they run.
  std::string stub = tempPath("stub.exe");
  writeFile(stub, "MZ without payload");
  std::string instructions = tempPath("mine.txt");
  writeFile(instructions, "INSTRUCTIONS:\n  SET S1 = ran\n/:\n");
  std::string run = tempPath("run.tag");
  // The input file names the instruction file, so "-tw:in" leads from run.tag to mine.txt and from
  // there to the mark in S1.
  writeFile(run, "ACTION: RUN_INSTRUCTIONS\nINSTRUCTIONS: " + instructions + "\n");
  std::string install = tempPath("install.tag");
  writeFile(install, "ACTION: INSTALL_JVM\n");  // no installer: does nothing

  const struct {
    const char* name;
    std::vector<std::string> args;
    // Whether the mark is expected. The instructions run after the whole list has been read, so in
    // {"-tw:in", run, "-tw:version"} the input file turns the default run on, "-tw:version" turns
    // it off again, and S1 stays empty.
    bool runs;
  } cases[] = {
      {"alone", {"-tw:in", run}, true},
      {"after -tw:version", {"-tw:version", "-tw:in", run}, true},
      {"after another action", {"-tw:in", install, "-tw:in", run}, true},
      {"before -tw:version", {"-tw:in", run, "-tw:version"}, false},
      {"before another action", {"-tw:in", run, "-tw:in", install}, false},
  };
  for (const auto& row : cases) {
    // The run and the variables are renewed for each row; a mark left by an earlier row would hide
    // that the instructions did not run.
    run_ = std::make_unique<LauncherRun>(context_);
    context_.variables = InstructionVariables();
    context_.settings.launcherPath = String(stub.c_str());
    std::string output;
    EXPECT_EQ(drive(row.args, output), 0) << row.name << ": " << output;
    EXPECT_EQ(getStringVariable(context_, 1).str(), row.runs ? "ran" : "") << row.name;
  }
}

TEST_F(DriverTest, MissingInputFileEndsTheRunWithoutTheDefaultRun) {
  std::string output;
  int32_t result = 0;
  // The assignment stands inside the macro because EXPECT_NO_THROW yields no value, and result is
  // declared outside to be checked afterwards.
  EXPECT_NO_THROW(result = drive({"-tw:in"}, output));
  EXPECT_EQ(result, -1);
  EXPECT_EQ(output, "");
  EXPECT_EQ(errors_, messageForCode(kMessageMissingInputFile).str() + "\n");
}

// Silent mode holds back the message but not the exit value. It has to come first, as the message
// is shown while the options are read.
TEST_F(DriverTest, MissingInputFileInSilentModeShowsNothing) {
  std::string output;
  EXPECT_EQ(drive({"-tw:silent", "-tw:in"}, output), -1);
  EXPECT_EQ(output, "");
  EXPECT_EQ(errors_, "");
}

// runLauncher: the final handler.

class LauncherRunTest : public DriverTest {};

TEST_F(LauncherRunTest, SetsThePathsAndKeepsEveryArgument) {
  testing::internal::CaptureStdout();
  int32_t result =
      runLauncher(context_, listOf({"-tw:tempdir", "T", "x", "-tw:version"}), "C:\\apps\\setup.exe")
          .exitValue;
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(output, "2.52\n");
  EXPECT_EQ(context_.settings.launcherFile().str(), "C:\\apps\\setup.exe");
  EXPECT_EQ(context_.settings.launcherDirectory().str(), "C:\\apps");
  EXPECT_EQ(context_.settings.originalLauncherFile().str(), "C:\\apps\\setup.exe");
  EXPECT_FALSE(context_.settings.originalLauncherGiven);
  // The raw list keeps options and their values; the list for the application below holds just
  // what the driver did not recognise.
  EXPECT_EQ(itemsOf(context_.settings.commandLineArgs),
            (std::vector<std::string>{"-tw:tempdir", "T", "x", "-tw:version"}));
  EXPECT_EQ(itemsOf(context_.settings.passThroughArgs), std::vector<std::string>{"x"});
}

TEST_F(LauncherRunTest, FailureOfTheDefaultRunIsShownLoggedAndGivesMinusOne) {
  // The launcher file does not exist, so its file index cannot be loaded.
  std::string log = tempPath("run.log");
  // The log starts out empty, so the comparison below covers its whole content.
  writeFile(log, "");
  String missing = String(tempPath("missing.exe").c_str());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int32_t result = runLauncher(context_, listOf({"-tw:log", log}), missing).exitValue;
  std::string errors = testing::internal::GetCapturedStderr();
  std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(result, -1);
  EXPECT_EQ(output, "") << "the message is on standard error";
  std::string prefix = messageForCode(kMessageFileIndex).str();
  // Only the beginning is compared, as the text after it is not fixed by this test.
  ASSERT_EQ(errors.compare(0, prefix.size(), prefix), 0) << errors;
  // Cuts the line end that the console output adds, so that the same message can be looked for in
  // the log.
  std::string message = errors.substr(0, errors.size() - 1);
  EXPECT_EQ(readFile(log), "------------------\nERROR: " + message + "\n");
}

// The first "-tw:log" sets the log file and the second, standing last, lacks its value. The -1
// would come from either failure, so it is the file index error in the log that shows the default
// run was still attempted.
TEST_F(LauncherRunTest, MissingLogValueDoesNotStopTheDefaultRun) {
  std::string log = tempPath("run.log");
  writeFile(log, "");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int32_t result = runLauncher(context_, listOf({"-tw:log", log, "-tw:silent", "-tw:log"}),
                               String(tempPath("missing.exe").c_str()))
                       .exitValue;
  std::string errors = testing::internal::GetCapturedStderr();
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, -1);
  // silent: neither message reaches the console
  EXPECT_EQ(output, "");
  EXPECT_EQ(errors, "");
  std::string logged = readFile(log);
  // rfind with position 0 can match only at the start, so this asks whether the log begins with
  // the separator and the file index error. The missing log value is shown but not logged, and so
  // does not come before it.
  EXPECT_EQ(
      logged.rfind("------------------\nERROR: " + messageForCode(kMessageFileIndex).str(), 0), 0u)
      << logged;
}

// The launcher kind byte and the path accessors.

TEST_F(DriverTest, LauncherKindReadsTheByteNineFromTheEnd) {
  // "TRAILER!" is eight bytes, which puts the byte before it ninth from the end. In "long" the
  // file has 109 bytes and the kind is at index 100; 0xC8 must come back as 200, not as a negative
  // number. Eight bytes are one too few and give -1, which a kind of 0 must not be confused with.
  const struct {
    const char* name;
    std::string bytes;  // empty name: no file at all
    int32_t kind;
  } cases[] = {
      {"nine", std::string("\x02") + "TRAILER!", 2},
      {"long", std::string(100, 'x') + "\xC8" + "TRAILER!", 200},
      {"zero", std::string(3, 'x') + std::string(1, '\0') + "TRAILER!", 0},
      {"eight", "TRAILER!", -1},
      {"empty", "", -1},
  };
  for (const auto& row : cases) {
    std::string path = tempPath(row.name);
    writeFile(path, row.bytes);
    EXPECT_EQ(launcherKind(path.c_str()), row.kind) << row.name;
  }
  // A file that does not exist gives the same -1 as one that is too short.
  EXPECT_EQ(launcherKind(tempPath("does-not-exist").c_str()), -1);
}

TEST_F(DriverTest, LauncherKindOfTheRunningLauncherIsReadOncePerRun) {
  std::string own = tempPath("own");
  std::string other = tempPath("other");
  writeFile(own, std::string("\x02") + "TRAILER!");
  writeFile(other, std::string("\x02") + "TRAILER!");
  context_.settings.launcherPath = String(own.c_str());

  EXPECT_EQ(ownLauncherKind(context_), 2);
  EXPECT_EQ(launcherKind(other.c_str()), 2);
  // Both files change after their first reading. ownLauncherKind must still answer 2, since the
  // context remembers it, while launcherKind opens its file again and finds 5.
  writeFile(own, std::string("\x05") + "TRAILER!");
  writeFile(other, std::string("\x05") + "TRAILER!");
  EXPECT_EQ(ownLauncherKind(context_), 2);
  EXPECT_EQ(launcherKind(other.c_str()), 5);
  // The next run reads its launcher afresh.
  RunContext next;
  next.settings.launcherPath = context_.settings.launcherPath;
  EXPECT_EQ(ownLauncherKind(next), 5);
}

// Both kinds of slash count as separators on each platform, and the last one of either kind is
// where the path is cut: "C:/a\b/c.exe" gives "C:/a\b". A separator at the very start leaves an
// empty directory, the same as no separator.
TEST(LauncherPaths, DirectoryIsThePathUpToItsLastSeparator) {
  const struct {
    const char* path;
    const char* directory;
  } cases[] = {
      {"C:\\apps\\setup.exe", "C:\\apps"},
      {"setup.exe", ""},
      {"", ""},
      {"/opt/tw/twlaunch", "/opt/tw"},
      {"C:/a\\b/c.exe", "C:/a\\b"},
      {"C:\\a/b\\c.exe", "C:\\a/b"},
      {"\\setup.exe", ""},
      {"C:\\apps\\", "C:\\apps"},
  };
  for (const auto& row : cases) {
    // Fresh settings for each row keep one path from affecting the next.
    RunSettings settings;
    settings.launcherPath = row.path;
    settings.originalLauncherPath = row.path;
    EXPECT_EQ(settings.launcherDirectory().str(), row.directory) << row.path;
    EXPECT_EQ(settings.originalLauncherDirectory().str(), row.directory) << row.path;
    EXPECT_EQ(settings.launcherFile().str(), row.path);
  }
}

}  // namespace
}  // namespace tw
