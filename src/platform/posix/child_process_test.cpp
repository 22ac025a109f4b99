/*
 * Runs real child processes through runChild and checks what is particular to POSIX: descriptors
 * counted through /proc, a program found on PATH, and the exit code of a child ended by a signal.
 */
#include <filesystem>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "core/exceptions.h"
#include "core/testing/exceptions.h"
#include "launch/child_process.h"
#include "platform/system.h"

namespace tw {
namespace {

// The iterator's own descriptor is counted too, but in each call alike, so it cancels out when two
// counts are compared.
long openDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                       std::filesystem::directory_iterator());
}

// Quoted so that a folder name with spaces stays within one argument.
String child(const char* steps) {
  std::string path = std::filesystem::path(sys::moduleFileName().str()).parent_path() / "twchild";
  return String("\"" + path + "\" " + steps);
}

using testing_support::failsWithLauncherException;

TEST(ChildProcessPosixTest, LeavesNoDescriptorOpen) {
  String output;
  String error;
  // Compared once after all five runs, failed starts included, so a descriptor left by one of them
  // shows.
  long before = openDescriptors();
  EXPECT_EQ(runChild(child("out:5000 errtext:x exit:2"), String(), false, true, true, &output,
                     &error, false),
            2);
  EXPECT_TRUE(failsWithLauncherException([&] {
    runChild(child("exit:0"), "/no/such/directory", false, true, true, &output, &error, false);
  }));
  EXPECT_TRUE(failsWithLauncherException([&] {
    runChild("/no/such/program", String(), false, true, true, &output, &error, false);
  }));
  EXPECT_EQ(runChild(child("close sleep:200"), String(), false, true, true, &output, &error, false),
            0);
  EXPECT_EQ(runChild(child("exit:0"), String(), true, false, false, nullptr, nullptr, false), 0);
  EXPECT_EQ(openDescriptors(), before);
}

TEST(ChildProcessPosixTest, FindsBareProgramNamesOnThePath) {
  String output;
  // The double quotes make the script one argument; its single quotes are left for sh.
  EXPECT_EQ(runChild("sh -c \"printf 'a b'; exit 3\"", String(), false, true, true, &output,
                     nullptr, false),
            3);
  EXPECT_EQ(output.str(), "a b");
}

// The shell signals itself, so it has no exit status of its own and 128 + 15 = 143 is expected.
TEST(ChildProcessPosixTest, ReportsASignalAsExitCode) {
  // SIGTERM is 15.
  EXPECT_EQ(runChild("sh -c \"kill -TERM $$\"", String(), false, false, true, nullptr, nullptr,
                     false),
            128 + 15);
}

}  // namespace
}  // namespace tw
