// The threading entry points that the C++ runtime calls, for the launcher
// stub only. The runtime's exception handling (its per-thread globals, its
// emergency buffer and the unwinder's table of frames), its local statics
// and its system clock are all that calls them, and only through these
// functions; defining them here keeps the threading library (34 KiB in the
// stub, with imports that older systems lack) out. A runtime part that
// needs more of the library would bring it in and fail the link on these
// names twice, rather than mix the two.
#include <pthread.h>

#include <cerrno>

#include "platform/win32/thread_primitives.h"

namespace threads = tw::sys::threads;

extern "C" {

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t*) {
  return threads::initLock(mutex);
}
int pthread_mutex_destroy(pthread_mutex_t* mutex) { return threads::destroyLock(mutex); }
int pthread_mutex_lock(pthread_mutex_t* mutex) { return threads::lock(mutex); }
int pthread_mutex_unlock(pthread_mutex_t* mutex) { return threads::unlock(mutex); }

int pthread_once(pthread_once_t* flag, void (*function)(void)) {
  return threads::runOnce(flag, function);
}

int pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
  return threads::createKey(key, destructor);
}
void* pthread_getspecific(pthread_key_t key) { return threads::keyValue(key); }
int pthread_setspecific(pthread_key_t key, const void* value) {
  return threads::setKeyValue(key, value);
}

int pthread_cond_wait(pthread_cond_t*, pthread_mutex_t* mutex) {
  return threads::waitForCondition(mutex);
}
// A waiter takes its lock again by itself (see waitForCondition).
int pthread_cond_broadcast(pthread_cond_t*) { return 0; }

int clock_gettime(clockid_t clock, struct timespec* time) {
  const int status = threads::clockTime(clock, time);
  if (status == 0) return 0;
  errno = status;
  return -1;
}

}  // extern "C"
