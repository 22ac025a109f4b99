// The few thread primitives that the C++ runtime's exception handling, its
// local statics and its clock use: a once flag, a lock word, thread keys, a
// wait on a condition and the time. The launcher stub gives the runtime its
// threading entry points with these (runtime_threads.cpp), so that the
// threading library, of which it needs nothing else, stays out of the stub.
// The words have the layout and the static initial values of that library's
// types, as the runtime was compiled against them.
#ifndef TW_PLATFORM_WIN32_THREAD_PRIMITIVES_H_
#define TW_PLATFORM_WIN32_THREAD_PRIMITIVES_H_

#include <cstdint>
#include <ctime>

namespace tw::sys::threads {

// The lock word's values before its first lock: statically initialized
// (plain, recursive, error-checking), or set up by initLock. Every lock is a
// critical section made at its first lock, which its own thread may enter
// again.
constexpr intptr_t kStaticLock = -1;
constexpr intptr_t kStaticRecursiveLock = -2;
constexpr intptr_t kStaticCheckedLock = -3;

int initLock(intptr_t* lock);
int destroyLock(intptr_t* lock);
// 0, or ENOMEM when the critical section cannot be made.
int lock(intptr_t* lock);
int unlock(intptr_t* lock);

// Runs function once per flag (0 at first); a second caller waits until the
// first one's call has returned.
int runOnce(long* flag, void (*function)());

// A thread key whose value starts null in each thread; destructor, when
// given, is called with a thread's value when that thread ends with one.
// keyValue keeps the thread's last error as it was.
int createKey(unsigned* key, void (*destructor)(void*));
void* keyValue(unsigned key);
int setKeyValue(unsigned key, const void* value);

// A wait on a condition: releases the lock, lets the other threads run for a
// moment and takes the lock again. Callers test their condition in a loop,
// as they must for any wait that may wake early, so no signal is needed.
int waitForCondition(intptr_t* lock);

// The time of a clock: the system time since 1970 (clock 0) or a monotonic
// count (clock 1); EINVAL for any other clock.
int clockTime(int clock, timespec* time);

}  // namespace tw::sys::threads

#endif  // TW_PLATFORM_WIN32_THREAD_PRIMITIVES_H_
