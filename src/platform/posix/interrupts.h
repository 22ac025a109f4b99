// What the POSIX backend's waits need from the signal handling of
// interrupt.cpp: a descriptor that becomes readable once an interrupt has
// arrived, so that poll() wakes for it.
#ifndef TW_PLATFORM_POSIX_INTERRUPTS_H_
#define TW_PLATFORM_POSIX_INTERRUPTS_H_

namespace tw::sys {

// The read end of the self-pipe, readable for good once an interrupt has
// arrived; -1 before watchForInterrupts.
int interruptWakeDescriptor();

}  // namespace tw::sys

#endif  // TW_PLATFORM_POSIX_INTERRUPTS_H_
