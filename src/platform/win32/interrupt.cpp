// Console events of the Win32 backend: the control handler records the
// first event and sets a manual-reset event, which the waits of
// child_process.cpp wait on besides the child.
#include "platform/interrupt.h"

#include "platform/test_hooks.h"
#include "platform/win32/interrupts.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

namespace {

// The exit status of a process that a console event ended.
constexpr uint32_t kControlCExit = 0xC000013Au;
// How long the handler of a closing console holds the system back while
// the launcher ends its child and removes its files; the system ends the
// process when the handler returns (or after its own time limit).
constexpr DWORD kCloseGraceMilliseconds = 10000;

// Process-wide on purpose: the system calls the control handler on a
// thread of its own, without context, so what the handler records must be
// reachable from anywhere in the process. It writes these and nothing else.
volatile LONG pendingEvent = 0;  // the event type + 1; 0 while none came
HANDLE interruptEvent = nullptr;

BOOL WINAPI onConsoleEvent(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      break;
    default:
      return FALSE;  // logoff and shutdown concern services; the default applies
  }
  InterlockedCompareExchange(&pendingEvent, static_cast<LONG>(type) + 1, 0);
  if (interruptEvent) SetEvent(interruptEvent);
  // After a closing console the process ends as soon as this returns: hold
  // it so the main thread can clean up (its exit ends this thread too).
  if (type == CTRL_CLOSE_EVENT) Sleep(kCloseGraceMilliseconds);
  return TRUE;
}

}  // namespace

HANDLE interruptWaitHandle() { return interruptEvent; }

void raiseWindowInterrupt() {
  InterlockedCompareExchange(&pendingEvent, static_cast<LONG>(CTRL_CLOSE_EVENT) + 1, 0);
  if (interruptEvent) SetEvent(interruptEvent);
}

void watchForInterrupts() {
  if (interruptEvent) return;
  interruptEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool interruptPending() { return pendingEvent != 0; }

uint32_t interruptExitStatus() { return kControlCExit; }

// Every console event goes to every process attached to the console.
bool interruptReachedChild(bool childSharesConsole) {
  return pendingEvent != 0 && childSharesConsole;
}

uint32_t stopChild(Handle process, bool) {
  if (!TerminateProcess(process, kControlCExit)) {
    DWORD error = GetLastError();
    // A process that has ended already answers access denied.
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return kErrorSuccess;
    return error;
  }
  return kErrorSuccess;
}

namespace test_hooks {

void raiseInterrupt(int kind) { onConsoleEvent(static_cast<DWORD>(kind)); }

void clearInterrupt() {
  pendingEvent = 0;
  if (interruptEvent) ResetEvent(interruptEvent);
}

}  // namespace test_hooks

}  // namespace tw::sys
