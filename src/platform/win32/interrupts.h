// What the Win32 backend's waits need from the console event handling of
// interrupt.cpp.
#ifndef TW_PLATFORM_WIN32_INTERRUPTS_H_
#define TW_PLATFORM_WIN32_INTERRUPTS_H_

#include "platform/win32/windows_api.h"

namespace tw::sys {

// A manual-reset event, set for good once an interrupt has arrived; null
// before watchForInterrupts.
HANDLE interruptWaitHandle();

// Records an interrupt from a window of the launcher (the user closed the
// progress window), as a closing console would be recorded, and wakes the
// waits; it may be called from any thread.
void raiseWindowInterrupt();

}  // namespace tw::sys

#endif  // TW_PLATFORM_WIN32_INTERRUPTS_H_
