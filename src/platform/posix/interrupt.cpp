// Signals of the POSIX backend: the handler records the first interrupting
// signal and writes a byte to a self-pipe, which the waits of
// child_process.cpp poll besides the child and its pipes.
#include "platform/interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/posix/errors.h"
#include "platform/posix/interrupts.h"
#include "platform/test_hooks.h"

namespace tw::sys {

namespace {

// Process-wide on purpose: a signal handler receives no context, so what it
// records must be reachable from anywhere in the process. It writes these
// and nothing else.
volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t sentToTerminalGroup = 0;
int wakeEnds[2] = {-1, -1};

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void onInterrupt(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (pendingSignal == 0) {
    // The terminal's driver sends with SI_KERNEL to the whole foreground
    // process group, children included; a broken pipe concerns the
    // launcher's own output alone.
    sentToTerminalGroup = signal != SIGPIPE && info && info->si_code == SI_KERNEL;
    pendingSignal = signal;
  }
  if (wakeEnds[1] >= 0) {
    const char byte = 1;
    // The pipe is non-blocking: once full, it is readable anyway.
    ssize_t ignored = write(wakeEnds[1], &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

}  // namespace

int interruptWakeDescriptor() { return wakeEnds[0]; }

void watchForInterrupts() {
  if (wakeEnds[0] >= 0) return;
  if (pipe2(wakeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakeEnds[0] = wakeEnds[1] = -1;
  }
  struct sigaction action = {};
  action.sa_sigaction = onInterrupt;
  // No SA_RESTART: a blocking read of the console (the directory prompt)
  // returns, and the run goes on to notice the interrupt.
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int signal : kInterruptSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kInterruptSignals) {
    struct sigaction before = {};
    if (sigaction(signal, nullptr, &before) != 0) continue;
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

bool interruptPending() { return pendingSignal != 0; }

uint32_t interruptExitStatus() { return 128u + static_cast<uint32_t>(pendingSignal); }

bool interruptReachedChild(bool) { return sentToTerminalGroup != 0; }

namespace test_hooks {

void raiseInterrupt(int kind) { kill(getpid(), kind); }

void clearInterrupt() {
  char bytes[64];
  while (wakeEnds[0] >= 0 && read(wakeEnds[0], bytes, sizeof bytes) > 0) {
  }
  sentToTerminalGroup = 0;
  pendingSignal = 0;
}

}  // namespace test_hooks

}  // namespace tw::sys
