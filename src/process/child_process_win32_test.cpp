/*
 * Runs the helper program twchild.exe through runChild in ways that succeed and ways that fail,
 * and compares the number of open handles before and after. The same mix runs twice, and only the
 * second round is measured, so that a handle left open on one of these paths shows up as a
 * difference.
 */
#include <gtest/gtest.h>

#include "base/exceptions.h"
#include "base/testing/exceptions.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "process/child_process.h"

namespace tw {
namespace {

int openHandles() { return sys::test_hooks::openHandleCount(); }

// Quotes the path so that a folder with blanks stays one argument: from C:\my out\tests.exe, the
// steps exit:3 give "C:\my out\twchild.exe" exit:3.
String child(const char* steps) {
  String path = sys::moduleFileName();
  path = path.substr(0, static_cast<uint32_t>(path.str().find_last_of('\\') + 1));
  return String("\"") + path + "twchild.exe\" " + steps;
}

using testing_support::failsWithLauncherException;

// Successful and failed runs of every kind.
void runEveryKind() {
  ChunkedText output;
  ChunkedText error;
  EXPECT_EQ(runChild(child("out:5000 errtext:x exit:2"),
                     {.capture = true, .standardOutput = &output, .standardError = &error}),
            2);
  EXPECT_EQ(runChild(child("close sleep:200"),
                     {.capture = true, .standardOutput = &output, .standardError = &error}),
            0);
  EXPECT_EQ(runChild(child("exit:3"), {}), 3);
  EXPECT_EQ(runChild(child("exit:0"), {.wait = false}), 0);
  for (bool capture : {true, false}) {
    EXPECT_TRUE(failsWithLauncherException([&] {
      runChild(child("exit:0"), {.workingDirectory = "C:\\no\\such\\directory",
                                 .capture = capture,
                                 .standardOutput = &output,
                                 .standardError = &error});
    }));
    EXPECT_TRUE(failsWithLauncherException([&] {
      runChild("C:\\no\\such\\program.exe",
               {.capture = capture, .standardOutput = &output, .standardError = &error});
    }));
  }
}

TEST(ChildProcessWin32Test, LeavesNoHandleOpen) {
  // The first round lets the system open what it keeps open once.
  runEveryKind();
  int before = openHandles();
  // Without this, a count stuck at 0 would make the comparison below pass.
  ASSERT_GT(before, 0);
  runEveryKind();
  EXPECT_EQ(openHandles(), before);
}

}  // namespace
}  // namespace tw
