#include "platform/win32/thread_primitives.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/win32/windows_api.h"

namespace tw::sys::threads {
namespace {

// Adds to a counter under the lock from several threads at once; a lock
// that lets two threads in loses increments.
int64_t countUnderLock(intptr_t* word, int threadCount, int rounds) {
  volatile int64_t counter = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < threadCount; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < rounds; ++i) {
        EXPECT_EQ(lock(word), 0);
        const int64_t seen = counter;
        if (i % 64 == 0) Sleep(0);  // invites the other threads in
        counter = seen + 1;
        EXPECT_EQ(unlock(word), 0);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  return counter;
}

TEST(ThreadPrimitivesTest, ALockLetsOneThreadInFromEveryStartingValue) {
  const struct {
    const char* name;
    intptr_t start;
    bool initialized;
  } cases[] = {
      {"static", kStaticLock, false},
      {"static recursive", kStaticRecursiveLock, false},
      {"static checked", kStaticCheckedLock, false},
      {"initialized", 12345, true},
  };
  for (const auto& c : cases) {
    intptr_t word = c.start;
    if (c.initialized) {
      ASSERT_EQ(initLock(&word), 0);
    }
    EXPECT_EQ(countUnderLock(&word, 4, 2000), 8000) << c.name;
    // The thread that holds it may take it again.
    ASSERT_EQ(lock(&word), 0);
    ASSERT_EQ(lock(&word), 0);
    EXPECT_EQ(unlock(&word), 0);
    EXPECT_EQ(unlock(&word), 0);
    EXPECT_EQ(destroyLock(&word), 0);
    // Destroyed, it is as a fresh one.
    EXPECT_EQ(countUnderLock(&word, 2, 500), 1000) << c.name;
    EXPECT_EQ(destroyLock(&word), 0);
  }
}

TEST(ThreadPrimitivesTest, UnlockingALockNeverTakenFails) {
  intptr_t word = kStaticLock;
  EXPECT_EQ(unlock(&word), EPERM);
}

TEST(ThreadPrimitivesTest, ALockKeepsTheLastError) {
  intptr_t word = kStaticLock;
  SetLastError(ERROR_SHARING_VIOLATION);
  ASSERT_EQ(lock(&word), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  unlock(&word);
  destroyLock(&word);
}

volatile LONG onceCalls = 0;
volatile LONG onceFinished = 0;
void slowOnce() {
  InterlockedIncrement(&onceCalls);
  Sleep(50);
  InterlockedExchange(&onceFinished, 1);
}

TEST(ThreadPrimitivesTest, RunOnceCallsOnceAndEveryCallerWaitsForTheCall) {
  long flag = 0;
  volatile LONG returnedEarly = 0;
  std::vector<std::thread> callers;
  for (int t = 0; t < 6; ++t) {
    callers.emplace_back([&] {
      EXPECT_EQ(runOnce(&flag, slowOnce), 0);
      if (onceFinished == 0) InterlockedIncrement(&returnedEarly);
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(onceCalls, 1);
  EXPECT_EQ(returnedEarly, 0);
  EXPECT_EQ(runOnce(&flag, slowOnce), 0);
  EXPECT_EQ(onceCalls, 1);
}

void* destroyedValue = nullptr;
volatile LONG destructions = 0;
void recordDestruction(void* value) {
  destroyedValue = value;
  InterlockedIncrement(&destructions);
}

TEST(ThreadPrimitivesTest, AKeyHoldsAValuePerThreadAndItsDestructorRunsAtThreadEnd) {
  unsigned key = 0;
  ASSERT_EQ(createKey(&key, recordDestruction), 0);
  int mine = 1;
  int theirs = 2;
  EXPECT_EQ(keyValue(key), nullptr);
  ASSERT_EQ(setKeyValue(key, &mine), 0);
  std::thread other([&] {
    EXPECT_EQ(keyValue(key), nullptr);
    EXPECT_EQ(setKeyValue(key, &theirs), 0);
    EXPECT_EQ(keyValue(key), &theirs);
  });
  other.join();
  EXPECT_EQ(keyValue(key), &mine);
  EXPECT_EQ(destructions, 1);
  EXPECT_EQ(destroyedValue, &theirs);
  // A thread that never set a value has nothing to destroy.
  std::thread idle([] {});
  idle.join();
  EXPECT_EQ(destructions, 1);
  setKeyValue(key, nullptr);
}

TEST(ThreadPrimitivesTest, ReadingAKeyKeepsTheLastError) {
  unsigned key = 0;
  ASSERT_EQ(createKey(&key, nullptr), 0);
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(keyValue(key), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(ThreadPrimitivesTest, AWaitLetsAnotherThreadTakeTheLockAndReturnsHoldingIt) {
  intptr_t word = kStaticRecursiveLock;
  volatile bool ready = false;
  ASSERT_EQ(lock(&word), 0);
  std::thread setter([&] {
    EXPECT_EQ(lock(&word), 0);
    ready = true;
    EXPECT_EQ(unlock(&word), 0);
  });
  while (!ready) ASSERT_EQ(waitForCondition(&word), 0);
  // Still held by this thread: another one cannot get in.
  volatile bool entered = false;
  std::thread late([&] {
    lock(&word);
    entered = true;
    unlock(&word);
  });
  Sleep(50);
  EXPECT_FALSE(entered);
  EXPECT_EQ(unlock(&word), 0);
  late.join();
  setter.join();
  EXPECT_TRUE(entered);
  destroyLock(&word);
}

TEST(ThreadPrimitivesTest, ClocksTellTheSystemTimeAndAMonotonicCount) {
  timespec now{};
  ASSERT_EQ(clockTime(0, &now), 0);
  const time_t system = std::time(nullptr);
  EXPECT_LE(now.tv_sec > system ? now.tv_sec - system : system - now.tv_sec, 2);
  EXPECT_GE(now.tv_nsec, 0);
  EXPECT_LT(now.tv_nsec, 1000000000);

  timespec first{};
  timespec second{};
  ASSERT_EQ(clockTime(1, &first), 0);
  Sleep(20);
  ASSERT_EQ(clockTime(1, &second), 0);
  const int64_t elapsed =
      (second.tv_sec - first.tv_sec) * 1000000000LL + (second.tv_nsec - first.tv_nsec);
  EXPECT_GE(elapsed, 10000000);
  EXPECT_LT(second.tv_nsec, 1000000000);

  EXPECT_EQ(clockTime(7, &now), EINVAL);
}

}  // namespace
}  // namespace tw::sys::threads
