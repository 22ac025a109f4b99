#include <gtest/gtest.h>

#include "core/exceptions.h"
#include "core/testing/exceptions.h"
#include "launch/child_process.h"
#include "platform/system.h"
#include "platform/win32/windows_api.h"

namespace tw {
namespace {

// Counts the open handles by asking about every small handle value (not
// every system keeps a handle count).
int openHandles() {
  int count = 0;
  for (uintptr_t value = 4; value < 16384; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

String child(const char* steps) {
  String path = sys::moduleFileName();
  path = path.substr(0, static_cast<uint32_t>(path.str().find_last_of('\\') + 1));
  return String("\"") + path + "twchild.exe\" " + steps;
}

using testing_support::failsWithLauncherException;

// Successful and failed runs of every kind.
void runEveryKind() {
  String output;
  String error;
  EXPECT_EQ(runChild(child("out:5000 errtext:x exit:2"), String(), false, true, true, &output,
                     &error, false),
            2);
  EXPECT_EQ(runChild(child("close sleep:200"), String(), false, true, true, &output, &error, false),
            0);
  EXPECT_EQ(runChild(child("exit:3"), String(), false, false, true, nullptr, nullptr, false), 3);
  EXPECT_EQ(runChild(child("exit:0"), String(), false, false, false, nullptr, nullptr, false), 0);
  for (bool capture : {true, false}) {
    EXPECT_TRUE(failsWithLauncherException([&] {
      runChild(child("exit:0"), "C:\\no\\such\\directory", false, capture, true, &output, &error,
               false);
    }));
    EXPECT_TRUE(failsWithLauncherException([&] {
      runChild("C:\\no\\such\\program.exe", String(), false, capture, true, &output, &error, false);
    }));
  }
}

TEST(ChildProcessWin32Test, LeavesNoHandleOpen) {
  // The first round lets the system open what it keeps open once.
  runEveryKind();
  int before = openHandles();
  ASSERT_GT(before, 0);
  runEveryKind();
  EXPECT_EQ(openHandles(), before);
}

}  // namespace
}  // namespace tw
