/*
 * Runs real children on a POSIX system and checks what is particular to it: that no descriptor
 * stays open however a run goes, that bare program names are looked up on the path, and that death
 * by a signal becomes an exit code. The first test runs twchild from the test program's own
 * directory, the others run sh.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/exceptions.h"
#include "base/paths.h"
#include "base/testing/exceptions.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "process/child_process.h"

namespace tw {
namespace {

long openDescriptors() { return sys::test_hooks::openHandleCount(); }

String child(const char* steps) {
  return "\"" + joinPath(directoryOf(sys::moduleFileName()), "twchild") + "\" " + steps;
}

using testing_support::failsWithLauncherException;

TEST(ChildProcessPosixTest, LeavesNoDescriptorOpen) {
  ChunkedText output;
  ChunkedText error;
  // Counted before the first run and compared after the last, so one descriptor left by any of the
  // runs fails the test.
  long before = openDescriptors();
  EXPECT_EQ(runChild(child("out:5000 errtext:x exit:2"),
                     {.capture = true, .standardOutput = &output, .standardError = &error}),
            2);
  // Both pipes are open by the time the start fails, so their ScopedHandles have to close all four
  // ends while the exception unwinds.
  EXPECT_TRUE(failsWithLauncherException([&] {
    runChild(child("exit:0"), {.workingDirectory = "/no/such/directory",
                               .capture = true,
                               .standardOutput = &output,
                               .standardError = &error});
  }));
  EXPECT_TRUE(failsWithLauncherException([&] {
    runChild("/no/such/program",
             {.capture = true, .standardOutput = &output, .standardError = &error});
  }));
  EXPECT_EQ(runChild(child("close sleep:200"),
                     {.capture = true, .standardOutput = &output, .standardError = &error}),
            0);
  // Nobody waits for this child, yet its handles are closed as runWithoutCapture returns.
  EXPECT_EQ(runChild(child("exit:0"), {.showConsole = true, .wait = false}), 0);
  EXPECT_EQ(openDescriptors(), before);
}

TEST(ChildProcessPosixTest, FindsBareProgramNamesOnThePath) {
  ChunkedText output;
  EXPECT_EQ(
      runChild("sh -c \"printf 'a b'; exit 3\"", {.capture = true, .standardOutput = &output}), 3);
  EXPECT_EQ(output.text().str(), "a b");
}

// $$ is the process number of the shell, so sh ends itself and the expected code is 143.
TEST(ChildProcessPosixTest, ReportsASignalAsExitCode) {
  // SIGTERM is 15.
  EXPECT_EQ(runChild("sh -c \"kill -TERM $$\"", {}), 128 + 15);
}

}  // namespace
}  // namespace tw
