// An interrupt while runChild waits: the waited-for child is ended before
// the call unwinds with RunInterrupted; a child that is not waited for
// runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

#include "base/exceptions.h"
#include "base/paths.h"
#include "platform/interrupt.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "process/child_process.h"

namespace tw {
namespace {

const bool kWindows = sys::kPathSeparator == '\\';

String inProgramDirectory(const char* name) {
  String path = directoryOf(sys::moduleFileName());
  path.append(sys::kPathSeparator);
  path.append(name);
  return path;
}

String childCommand(const std::string& steps) {
  return "\"" + inProgramDirectory(kWindows ? "twchild.exe" : "twchild") + "\" " +
         String(steps.c_str());
}

bool exists(const String& path) {
  uint32_t attributes = 0;
  return sys::fileAttributes(path, attributes).ok();
}

bool waitForFile(const String& path) {
  for (int waited = 0; waited < 2000; ++waited) {
    if (exists(path)) return true;
    sys::sleepMilliseconds(10);
  }
  return false;
}

// Files a child touches when it has started and when it has slept on to
// its end; an ended child leaves the second one out.
class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::watchForInterrupts();
    sys::test_hooks::clearInterrupt();
    std::remove(started_.cStr());
    std::remove(finished_.cStr());
  }
  void TearDown() override {
    sys::test_hooks::clearInterrupt();
    std::remove(started_.cStr());
    std::remove(finished_.cStr());
  }

  // Starts, then sleeps longer than the test waits for the interrupt.
  String sleepingChild() const {
    return childCommand("\"touch:" + started_.str() + "\" sleep:3000 \"touch:" + finished_.str() +
                        "\"");
  }

  // Raises the interrupt from another thread once the child has started.
  std::thread interruptOnceStarted(int kind) const {
    return std::thread([this, kind] {
      if (waitForFile(started_)) sys::test_hooks::raiseInterrupt(kind);
    });
  }

  // Named after the test: ctest runs the tests side by side.
  static String testFile(const char* what) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("twchild_") + test->name() + "_" + what + ".tmp";
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    return inProgramDirectory(name.c_str());
  }

  const String started_ = testFile("started");
  const String finished_ = testFile("finished");
};

struct InterruptCase {
  const char* name;
  int kind;                 // signal number, or Windows console event
  uint32_t expectedStatus;  // the run's exit status
};

void PrintTo(const InterruptCase& interrupt, std::ostream* out) { *out << interrupt.name; }

#ifdef _WIN32
constexpr int kControlC = 0;
constexpr int kControlBreak = 1;
const InterruptCase kInterrupts[] = {
    {"ControlC", kControlC, 0xC000013Au},
    {"ControlBreak", kControlBreak, 0xC000013Au},
};
#else
constexpr int kSigHup = 1;
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;
const InterruptCase kInterrupts[] = {
    {"SIGINT", kSigInt, 130},
    {"SIGTERM", kSigTerm, 143},
    {"SIGHUP", kSigHup, 129},
};
#endif

struct WaitCase {
  const char* name;
  bool capture;
};

void PrintTo(const WaitCase& wait, std::ostream* out) { *out << wait.name; }

const WaitCase kWaits[] = {{"Capturing", true}, {"Waiting", false}};

class InterruptedWaitTest
    : public InterruptTest,
      public ::testing::WithParamInterface<std::tuple<InterruptCase, WaitCase>> {};

TEST_P(InterruptedWaitTest, EndsTheChildAndUnwindsWithTheStatus) {
  const auto& [interrupt, wait] = GetParam();
  ChunkedText output;
  ChunkedText error;
  ChildOptions options{.capture = wait.capture, .standardOutput = &output, .standardError = &error};
  std::thread raiser = interruptOnceStarted(interrupt.kind);
  const auto begin = std::chrono::steady_clock::now();
  uint32_t status = 0;
  try {
    runChild(sleepingChild(), options);
    ADD_FAILURE() << "runChild returned after the interrupt";
  } catch (const RunInterrupted& interrupted) {
    status = interrupted.exitStatus();
  }
  const auto waited = std::chrono::steady_clock::now() - begin;
  raiser.join();
  EXPECT_EQ(status, interrupt.expectedStatus);
  EXPECT_LT(waited, std::chrono::milliseconds(2500)) << "the child was waited for to its end";
  // Had the child only been left behind, it would have touched the file by
  // then.
  std::this_thread::sleep_until(begin + std::chrono::milliseconds(4000));
  EXPECT_FALSE(exists(finished_)) << "the child ran on after the interrupt";
}

INSTANTIATE_TEST_SUITE_P(Interrupts, InterruptedWaitTest,
                         ::testing::Combine(::testing::ValuesIn(kInterrupts),
                                            ::testing::ValuesIn(kWaits)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

TEST_F(InterruptTest, StartsNoChildOnceInterrupted) {
  sys::test_hooks::raiseInterrupt(kInterrupts[0].kind);
  for (int waited = 0; waited < 200 && !sys::interruptPending(); ++waited) {
    sys::sleepMilliseconds(10);
  }
  EXPECT_THROW(runChild(sleepingChild(), {}), RunInterrupted);
  sys::sleepMilliseconds(300);
  EXPECT_FALSE(exists(started_));
}

TEST_F(InterruptTest, LeavesAChildThatIsNotWaitedForRunning) {
  EXPECT_EQ(runChild(sleepingChild(), {.wait = false}), 0);
  ASSERT_TRUE(waitForFile(started_));
  sys::test_hooks::raiseInterrupt(kInterrupts[0].kind);
  EXPECT_TRUE(waitForFile(finished_)) << "the child that outlives the run was ended";
}

}  // namespace
}  // namespace tw
