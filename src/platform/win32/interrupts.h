// What the Win32 backend's waits need from the console event handling of
// interrupt.cpp.
#ifndef TW_PLATFORM_WIN32_INTERRUPTS_H_
#define TW_PLATFORM_WIN32_INTERRUPTS_H_

#include "platform/win32/windows_api.h"

namespace tw::sys {

// A manual-reset event, set for good once an interrupt has arrived; null
// before watchForInterrupts.
HANDLE interruptWaitHandle();

}  // namespace tw::sys

#endif  // TW_PLATFORM_WIN32_INTERRUPTS_H_
