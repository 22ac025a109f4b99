// Starting other programs: the one way the launcher runs a child, with or
// without waiting, optionally capturing its standard output and error into
// chunked texts by polling both pipes from the launcher's single thread.
#ifndef TW_PROCESS_CHILD_PROCESS_H_
#define TW_PROCESS_CHILD_PROCESS_H_

#include <cstdint>

#include "base/chunked_text.h"
#include "base/string.h"
#include "core/status_display.h"
#include "platform/system.h"

namespace tw {

// A system handle that closes itself.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  ~ScopedHandle() { close(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  // Takes ownership of handle, closing the one held before.
  void set(sys::Handle handle) {
    close();
    handle_ = handle;
  }
  void close() {
    if (!handle_) return;
    sys::closeHandle(handle_);
    handle_ = nullptr;
  }
  sys::Handle get() const { return handle_; }

 private:
  sys::Handle handle_ = nullptr;
};

// How runChild starts a child.
struct ChildOptions {
  String workingDirectory;                // empty: the launcher's current directory
  bool showConsole = false;               // otherwise no console window, detached
  bool newConsole = false;                // a console of its own
  bool capture = false;                   // wait and collect both output streams
  bool wait = true;                       // without capture: wait for the end
  ChunkedText* standardOutput = nullptr;  // capture targets, owned by the caller;
  ChunkedText* standardError = nullptr;   // either may be null
  // When given, a step per kProgressBlockBytes of a stream begun.
  StatusDisplay* progress = nullptr;
};

// What one pipe of a capture has given so far, and where it goes (a null
// target discards it).
struct CapturedStream {
  ChunkedText* target = nullptr;
  uint64_t bytesRead = 0;
};

// The state of one runChild call. Captured text is appended to the targets.
class ChildProcess {
 public:
  ChildProcess(const String& commandLine, const ChildOptions& options);

  // Starts the child; waits for it when asked and returns its exit code,
  // otherwise returns 0 at once.
  int32_t runWithoutCapture(uint32_t creationFlags);
  // Starts the child, collects both of its streams until it has ended and
  // both pipes are empty, and returns its exit code.
  int32_t runWithCapture(uint32_t creationFlags);

 private:
  sys::ChildStartup startup(uint32_t creationFlags) const;
  uint32_t captureUntilEnd(sys::Handle process, sys::Handle outputPipe, sys::Handle errorPipe);

  String commandLine_;
  ChildOptions options_;
};

// Reads one chunk of at most 4,096 bytes waiting in a pipe and appends it to
// the stream's target up to its first zero byte. Returns the number of
// bytes read: 0 when none was waiting or the child has closed the pipe. A
// read that begins a new block of kProgressBlockBytes of the stream (its
// first read among them) shows a progress step on progress, when given.
uint32_t drainPipe(sys::Handle readEnd, CapturedStream& stream, StatusDisplay* progress);

// The creation flags of a child: without a console window and detached from
// the launcher's console unless showConsole; a console of its own with
// newConsole. A windowed launcher has no console to share, and no child of
// it gets a console window: its children are always started without one.
uint32_t childCreationFlags(bool showConsole, bool newConsole, bool windowedLauncher);

// Whether a child started with these flags shares the launcher's console
// (and so receives the console's events).
bool sharesConsole(uint32_t creationFlags);

// Runs command as the options say. With capture the call waits and appends
// the child's standard output and error to the targets; without it, wait
// decides. Returns the child's exit code (0 without waiting). Throws
// LauncherException when the command is too long for the system
// (process/command_limit.h: nothing is started), when a system call fails, and RunInterrupted when
// an interrupt is pending before the start or arrives while the child is waited for: the child is
// then ended (unless it ends by itself in time) and waited for first.
int32_t runChild(const String& command, const ChildOptions& options);

}  // namespace tw

#endif  // TW_PROCESS_CHILD_PROCESS_H_
