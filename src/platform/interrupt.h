// Interruption of a run from outside: a signal natively (SIGINT, SIGTERM,
// SIGHUP, and SIGPIPE for a reader that went away), a console event on
// Windows (Ctrl+C, Ctrl+Break, the console window closing). The handler
// only records the interrupt and wakes the waits of the child-process
// operations in system.h; the code that waits notices it, ends the child it
// waits for and unwinds the run, so that the temporary files are removed as
// at a normal end.
#ifndef TW_PLATFORM_INTERRUPT_H_
#define TW_PLATFORM_INTERRUPT_H_

#include <cstdint>

#include "platform/system.h"

namespace tw::sys {

// Installs the handlers, once per process. A signal that the launcher was
// started with ignored (nohup, a background job) stays ignored. A write to
// a broken pipe then fails with an error instead of ending the process.
void watchForInterrupts();

// True once an interrupt has arrived; it stays pending for the rest of the
// process, so every later wait ends at once.
bool interruptPending();

// The exit status of a run ended by the pending interrupt: 128 + the signal
// number natively, STATUS_CONTROL_C_EXIT (0xC000013A) on Windows.
uint32_t interruptExitStatus();

// True when the same interrupt went to the child too, so that it may be
// ending by itself: natively a signal the terminal sent to its whole
// foreground process group (a typed Ctrl+C), which every child is in; on
// Windows any console event, for a child that shares the launcher's
// console (a detached child has none).
bool interruptReachedChild(bool childSharesConsole);

// Asks a child to end: SIGTERM natively; on Windows, which has no polite
// request for a process without a console, TerminateProcess. With force,
// SIGKILL natively. Returns 0 or the error code.
uint32_t stopChild(Handle process, bool force);

}  // namespace tw::sys

#endif  // TW_PLATFORM_INTERRUPT_H_
