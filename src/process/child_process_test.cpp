/*
 * Runs the helper program twchild through runChild and checks what comes back: captured text, exit
 * codes, progress steps, the working directory and the messages of failed starts. The child is
 * told what to do by steps on its command line, such as "out:100 exit:6", which childCommand puts
 * after the program's quoted path. capture and failureOf wrap runChild for the tests that need
 * only the texts or only the message. The last two tests start no child and check the console
 * flags and ScopedHandle by themselves.
 */
#include "process/child_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "base/exceptions.h"
#include "base/paths.h"
#include "core/message_text.h"
#include "core/testing/test_files.h"
#include "platform/system.h"

namespace tw {
namespace {

// Told from the path separator at run time, so the tests need no conditional compilation. It picks
// the child's file name and the exit code expected for 259.
const bool kWindows = sys::kPathSeparator == '\\';

// The test program's own directory, where the build puts the child program.
String programDirectory() { return directoryOf(sys::moduleFileName()); }

String inProgramDirectory(const char* name) {
  String path = programDirectory();
  path.append(sys::kPathSeparator);
  path.append(name);
  return path;
}

// The program path is quoted because its directory may contain blanks. The steps are added as they
// are, so a step with a blank in it needs quotes from the caller.
String childCommand(const std::string& steps) {
  String command("\"");
  command.append(inProgramDirectory(kWindows ? "twchild.exe" : "twchild"));
  command.append("\" ");
  command.append(steps.c_str());
  return command;
}

// The child's "out:N" bytes: lines of nine-digit numbers.
std::string pattern(size_t count) {
  // Each line has its own number, so a chunk that is lost, repeated or out of order changes the
  // text.
  std::string text;
  char line[16];
  for (unsigned number = 0; text.size() < count; ++number) {
    std::snprintf(line, sizeof line, "%09u\n", number);
    text += line;
  }
  // The loop adds whole lines of ten bytes and may overshoot: for 25 bytes it makes three lines,
  // 30 bytes, and the cut leaves two lines and five zeros.
  text.resize(count);
  return text;
}

// Either target may be null, which discards that stream. An empty working directory means the
// current one.
int32_t capture(const std::string& steps, ChunkedText* output, ChunkedText* error,
                const String& workingDirectory = String()) {
  return runChild(childCommand(steps), {.workingDirectory = workingDirectory,
                                        .capture = true,
                                        .standardOutput = output,
                                        .standardError = error});
}

// Returns the message of the failed run. A run that does not fail gives a text that matches none
// of the expected messages, so the comparison in the test fails.
std::string failureOf(const String& command, const String& workingDirectory, bool capture) {
  ChunkedText output;
  ChunkedText error;
  try {
    runChild(command, {.workingDirectory = workingDirectory,
                       .capture = capture,
                       .standardOutput = &output,
                       .standardError = &error});
  } catch (const LauncherException& failure) {
    return failure.message().str();
  }
  return "(no failure)";
}

// Gives up after 2,000 pauses of 10 ms, about 20 seconds, so a child that never gets there fails
// the test instead of hanging it.
bool waitForFile(const String& path) {
  for (int waited = 0; waited < 2000; ++waited) {
    if (testing_support::fileExists(path.str())) return true;
    sys::sleepMilliseconds(10);
  }
  return false;
}

void writeFile(const String& path, const char* text) {
  testing_support::writeFile(path.str(), text);
}

TEST(RunChildTest, CapturesEachStreamWholeWithTheExitCode) {
  struct Case {
    const char* name;
    std::string steps;
    std::string output;
    std::string error;
    int32_t exitCode;
  };
  // The lengths go past the 4,096 bytes that drainPipe reads at most: 20,000 bytes take at least
  // five reads. In the row with a zero byte the read is cut at that byte, so only "abc" arrives.
  // For exit code 259 the low byte is 259 - 256 = 3.
  const Case cases[] = {
      {"20,000 bytes in order", "out:20000 exit:7", pattern(20000), "", 7},
      {"each stream to its own target", "text:to-out errtext:to-err text:+more", "to-out+more",
       "to-err", 0},
      {"both streams at length", "out:9000 err:7000", pattern(9000), pattern(7000), 0},
      {"written after a pause, just before exit", "sleep:300 out:9000 exit:3", pattern(9000), "",
       3},
      {"a zero byte ends its chunk", "nul", "abc", "", 0},
      {"an unclosed quote runs to the end", "\"text:a  b", "a  b", "", 0},
      {"pipes closed early", "close sleep:300 exit:5", "", "", 5},
      {"never writes", "exit:0", "", "", 0},
      // Windows keeps the whole code, POSIX its low byte.
      {"exit code equal to the still-running value", "text:x exit:259", "x", "",
       kWindows ? 259 : 3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The targets are appended to, never cleared.
    ChunkedText output;
    ChunkedText error;
    output.append("<", 1);
    error.append("<", 1);
    EXPECT_EQ(capture(test.steps, &output, &error), test.exitCode);
    EXPECT_EQ(output.text().str(), "<" + test.output);
    EXPECT_EQ(error.text().str(), "<" + test.error);
  }
}

TEST(RunChildTest, DrainsTheStreamWithoutTarget) {
  // More than any pipe holds: a child whose error output nobody read would
  // block for ever.
  ChunkedText output;
  // The child writes "done" only after its 100,000 error bytes, so the text arrives only if that
  // stream was drained.
  EXPECT_EQ(capture("err:100000 text:done exit:4", &output, nullptr), 4);
  EXPECT_EQ(output.text().str(), "done");

  ChunkedText error;
  EXPECT_EQ(capture("out:100000 errtext:done", nullptr, &error), 0);
  EXPECT_EQ(error.text().str(), "done");
}

class CountingDisplay : public StatusDisplay {
 public:
  // Adds up the counts, not the calls, because drainPipe passes on how many blocks a read has
  // begun.
  void step(int32_t count) override { steps += count; }
  int32_t steps = 0;
};

// One step for each block of 61,439 bytes that a stream begins (not one
// for each read), each stream counted by itself, a discarded one too.
TEST(RunChildTest, ShowsAStepForEachBlockOfAStreamBegun) {
  // Blocks begun are the bytes divided by 61,439, rounded up: 61,439 bytes give 1, one byte more
  // gives 2, and 200,000 give 4. In "out:61440 err:1" the streams are rounded separately, 2 + 1 =
  // 3, where a joint count of 61,441 bytes would give 2.
  const struct {
    const char* steps;
    int32_t expected;
  } cases[] = {
      {"exit:0", 0},     {"text:x", 1},          {"out:61439", 1},  {"out:61440", 2},
      {"out:200000", 4}, {"out:61440 err:1", 3}, {"err:122878", 2}, {"err:122879", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    CountingDisplay display;
    ChunkedText output;
    // No error target is given, so the rows with err: count a stream whose text is discarded.
    EXPECT_EQ(runChild(childCommand(c.steps),
                       {.capture = true, .standardOutput = &output, .progress = &display}),
              0);
    EXPECT_EQ(display.steps, c.expected);
  }
}

// The default options wait but do not capture, so this goes through runWithoutCapture, which opens
// no pipes.
TEST(RunChildTest, WaitsForTheExitCodeWithoutCapture) {
  EXPECT_EQ(runChild(childCommand("out:100 exit:6"), {}), 6);
}

TEST(RunChildTest, ReturnsAtOnceWithoutWaiting) {
  // The child goes on only once the test has seen runChild return, so a
  // call that waited would time the child out instead.
  String go = inProgramDirectory("twchild_nowait_go.tmp");
  String done = inProgramDirectory("twchild_nowait_done.tmp");
  // A file left by an earlier run would release the child too early or make waitForFile succeed
  // before the child has done anything.
  std::remove(go.cStr());
  std::remove(done.cStr());
  std::string steps = "\"waitfile:" + go.str() + "\" \"touch:" + done.str() + "\" exit:9";
  // The child would end with 9, so the 0 is runChild's own answer for a child that it does not
  // wait for.
  EXPECT_EQ(runChild(childCommand(steps), {.wait = false}), 0);
  writeFile(go, "go");
  EXPECT_TRUE(waitForFile(done));
  // Safe to remove only now: the second file shows that the child is past its wait for the first
  // one.
  std::remove(go.cStr());
  std::remove(done.cStr());
}

TEST(RunChildTest, StartsInTheWorkingDirectoryOrTheCurrentOne) {
  // The same relative name is written in two directories with different contents, so what the
  // child prints tells which directory it started in.
  const char* probe = "twchild_directory_probe.tmp";
  String elsewhere = directoryOf(programDirectory());
  String elsewhereProbe = elsewhere;
  elsewhereProbe.append(sys::kPathSeparator);
  elsewhereProbe.append(probe);
  writeFile(probe, "current");
  writeFile(elsewhereProbe, "given");

  ChunkedText output;
  EXPECT_EQ(capture(std::string("cat:") + probe, &output, nullptr), 0);
  EXPECT_EQ(output.text().str(), "current");
  // Runs append to their target, so the second one needs a fresh text or "current" would still
  // stand in front.
  output = ChunkedText();
  EXPECT_EQ(capture(std::string("cat:") + probe, &output, nullptr, elsewhere), 0);
  EXPECT_EQ(output.text().str(), "given");

  std::remove(probe);
  std::remove(elsewhereProbe.cStr());
}

TEST(RunChildTest, ReportsWhatCouldNotBeStarted) {
  String missing("\"");
  missing.append(inProgramDirectory("no-such-program"));
  missing.append("\" x");
  const std::string kStartFailed = "CreateProcess failed  ==>  ";
  const std::string notFound = kStartFailed + systemErrorText(sys::kErrorFileNotFound).str();
  String noDirectory = inProgramDirectory("no-such-directory");

  // Capturing and plain runs take different paths to the same start function, so both have to give
  // the same messages.
  for (bool captured : {true, false}) {
    SCOPED_TRACE(captured ? "with capture" : "without capture");
    EXPECT_EQ(failureOf(missing, String(), captured), notFound);
    // Nothing to start, and a program name whose quote is never closed.
    String unclosed = childCommand("exit:0");
    // Removes the closing quote and keeps the blank after it: "dir/twchild" exit:0 becomes
    // "dir/twchild exit:0, where the quoted program name runs to the end of the line.
    unclosed.erase(unclosed.find("\" "), 1);
    for (const String& bad : {String(), String("   "), unclosed}) {
      std::string failure = failureOf(bad, String(), captured);
      // Searching backwards from position 0 can match only at the very start, so this compares the
      // prefix alone and leaves the system's own text after it open.
      EXPECT_EQ(failure.rfind(kStartFailed, 0), 0u) << failure << " for [" << bad.str() << "]";
    }
    EXPECT_EQ(failureOf(childCommand("exit:0"), noDirectory, captured),
              kStartFailed + systemErrorText(sys::kErrorDirectory).str());
  }
}

// A windowed launcher has no console: whatever the caller asks for, its
// children neither share one nor get a window of their own.
TEST(ChildCreationFlagsTest, GiveAConsoleOnlyToChildrenOfAConsoleLauncher) {
  const uint32_t hidden = sys::kCreateNoWindow | sys::kDetachedProcess;
  struct Case {
    bool showConsole;
    bool newConsole;
    bool windowed;
    uint32_t flags;
    // True only where the flags are 0. A detached child has no console, and one with a console of
    // its own does not get the events of the launcher's.
    bool shares;
  } cases[] = {
      {true, false, false, 0, true},
      {false, false, false, hidden, false},
      {true, true, false, sys::kCreateNewConsole, false},
      {true, false, true, hidden, false},
      {false, false, true, hidden, false},
      {true, true, true, hidden, false},
  };
  for (const Case& c : cases) {
    // With windowed set the function returns before it looks at the other two, so the last row
    // stays hidden although it asks for a new console.
    const uint32_t flags = childCreationFlags(c.showConsole, c.newConsole, c.windowed);
    EXPECT_EQ(flags, c.flags) << c.showConsole << c.newConsole << c.windowed;
    EXPECT_EQ(sharesConsole(flags), c.shares) << c.showConsole << c.newConsole << c.windowed;
  }
}

TEST(ScopedHandleTest, ClosesWhatItHoldsOnce) {
  sys::Handle reading = nullptr;
  sys::Handle writing = nullptr;
  ASSERT_EQ(sys::createPipe(reading, writing).code(), 0u);
  ScopedHandle readEnd;
  {
    ScopedHandle writeEnd;
    // From here the ScopedHandles own both ends, so the test must not close the plain handles
    // itself.
    readEnd.set(reading);
    writeEnd.set(writing);
  }
  // The write end went with its scope, so the pipe is broken.
  uint32_t waiting = 0;
  // With no writer left the system reports a broken pipe, not zero bytes waiting. drainPipe
  // depends on this to take a closed stream as having nothing more to read.
  EXPECT_EQ(sys::pipeBytesWaiting(readEnd.get(), waiting).code(), uint32_t{sys::kErrorBrokenPipe});
  readEnd.close();
  EXPECT_EQ(readEnd.get(), nullptr);
  // The first close set the handle to null, so this one and the destructor do nothing. Closing the
  // old value again could hit another handle that has since been given the same value.
  readEnd.close();
}

}  // namespace
}  // namespace tw
