#include "platform/win32/thread_primitives.h"

#include <cerrno>

#include "platform/win32/windows_api.h"

// The C runtime's list of thread-key destructors, which it runs for a
// thread's non-null values when the thread ends (its TLS callback).
extern "C" int ___w64_mingwthr_add_key_dtor(DWORD key, void (*destructor)(void*));

namespace tw::sys::threads {

namespace {

bool isInitialValue(intptr_t word) {
  return word == kStaticLock || word == kStaticRecursiveLock || word == kStaticCheckedLock;
}

// The critical section behind a lock word, made at the first lock. Two
// threads may race to make it; the one whose section is stored first wins
// and the other discards its own.
CRITICAL_SECTION* sectionOf(intptr_t* lock) {
  const intptr_t seen = *static_cast<volatile intptr_t*>(lock);
  if (!isInitialValue(seen)) return reinterpret_cast<CRITICAL_SECTION*>(seen);
  const DWORD lastError = GetLastError();
  auto* fresh =
      static_cast<CRITICAL_SECTION*>(HeapAlloc(GetProcessHeap(), 0, sizeof(CRITICAL_SECTION)));
  CRITICAL_SECTION* section = fresh;
  if (fresh != nullptr) {
    InitializeCriticalSection(fresh);
    void* const before = InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(lock),
                                                           fresh, reinterpret_cast<void*>(seen));
    if (before != reinterpret_cast<void*>(seen)) {
      DeleteCriticalSection(fresh);
      HeapFree(GetProcessHeap(), 0, fresh);
      section = static_cast<CRITICAL_SECTION*>(before);
    }
  }
  SetLastError(lastError);
  return section;
}

}  // namespace

int initLock(intptr_t* lock) {
  *lock = kStaticLock;
  return 0;
}

int destroyLock(intptr_t* lock) {
  const intptr_t word = *lock;
  *lock = kStaticLock;
  if (!isInitialValue(word)) {
    auto* section = reinterpret_cast<CRITICAL_SECTION*>(word);
    DeleteCriticalSection(section);
    HeapFree(GetProcessHeap(), 0, section);
  }
  return 0;
}

int lock(intptr_t* lock) {
  CRITICAL_SECTION* section = sectionOf(lock);
  if (section == nullptr) return ENOMEM;
  EnterCriticalSection(section);
  return 0;
}

int unlock(intptr_t* lock) {
  const intptr_t word = *lock;
  if (isInitialValue(word)) return EPERM;  // never locked
  LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(word));
  return 0;
}

int runOnce(long* flag, void (*function)()) {
  enum : LONG { kNotRun = 0, kRunning = 1, kDone = 2 };
  auto* state = reinterpret_cast<volatile LONG*>(flag);
  if (InterlockedCompareExchange(state, kRunning, kNotRun) == kNotRun) {
    function();
    InterlockedExchange(state, kDone);
    return 0;
  }
  while (InterlockedCompareExchange(state, kDone, kDone) != kDone) Sleep(1);
  return 0;
}

int createKey(unsigned* key, void (*destructor)(void*)) {
  const DWORD index = TlsAlloc();
  if (index == TLS_OUT_OF_INDEXES) return EAGAIN;
  if (destructor != nullptr && ___w64_mingwthr_add_key_dtor(index, destructor) != 0) {
    TlsFree(index);
    return ENOMEM;
  }
  *key = index;
  return 0;
}

void* keyValue(unsigned key) {
  // TlsGetValue clears the last error, which a caller may not have read yet.
  const DWORD lastError = GetLastError();
  void* value = TlsGetValue(key);
  SetLastError(lastError);
  return value;
}

int setKeyValue(unsigned key, const void* value) {
  return TlsSetValue(key, const_cast<void*>(value)) ? 0 : EINVAL;
}

int waitForCondition(intptr_t* lock) {
  const int status = unlock(lock);
  if (status != 0) return status;
  Sleep(1);
  return threads::lock(lock);
}

int clockTime(int clock, timespec* time) {
  if (clock == 0) {
    // 100-nanosecond units since 1601.
    constexpr uint64_t kUnitsFrom1601To1970 = 116444736000000000ull;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t units = ((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) -
                           kUnitsFrom1601To1970;
    time->tv_sec = static_cast<time_t>(units / 10000000u);
    time->tv_nsec = static_cast<long>(units % 10000000u * 100u);
    return 0;
  }
  if (clock == 1) {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const uint64_t ticks = static_cast<uint64_t>(count.QuadPart);
    const uint64_t perSecond = static_cast<uint64_t>(frequency.QuadPart);
    time->tv_sec = static_cast<time_t>(ticks / perSecond);
    time->tv_nsec = static_cast<long>(ticks % perSecond * 1000000000u / perSecond);
    return 0;
  }
  return EINVAL;
}

}  // namespace tw::sys::threads
