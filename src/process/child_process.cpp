#include "process/child_process.h"

#include <cstring>

#include "base/exceptions.h"
#include "core/interruption.h"
#include "core/message_text.h"
#include "core/status_display.h"
#include "platform/desktop.h"
#include "platform/interrupt.h"
#include "process/command_limit.h"

namespace tw {

namespace {

constexpr uint32_t kChunkBytes = 4096;
constexpr uint32_t kIdlePauseMilliseconds = 100;
// How long an interrupted child has to end by itself, then after the
// request to end, before it is killed.
constexpr uint32_t kInterruptGraceMilliseconds = 3000;

[[noreturn]] void throwSystemFailure(const char* prefix, uint32_t error) {
  String message(prefix);
  message.append(systemErrorText(error));
  throw LauncherException(message);
}

void check(const sys::Result& result, const char* prefix) {
  if (!result.ok()) throwSystemFailure(prefix, result.code());
}

const char kStartFailed[] = "CreateProcess failed  ==>  ";
const char kWaitFailed[] = "CreateProcess unable to wait for completion ==> ";
const char kExitCodeFailed[] = "CreateProcess unable to get exit code for process ==> ";

void openPipe(ScopedHandle& readEnd, ScopedHandle& writeEnd) {
  sys::Handle reading = nullptr;
  sys::Handle writing = nullptr;
  check(sys::createPipe(reading, writing), "");
  readEnd.set(reading);
  writeEnd.set(writing);
}

void start(const sys::ChildStartup& startup, ScopedHandle& process, ScopedHandle& thread) {
  sys::Handle started = nullptr;
  sys::Handle startedThread = nullptr;
  check(sys::startChild(startup, started, startedThread), kStartFailed);
  process.set(started);
  thread.set(startedThread);
}

uint32_t exitCodeOf(sys::Handle process) {
  uint32_t code = 0;
  check(sys::childExitCode(process, code), kExitCodeFailed);
  return code;
}

// Guards a child that the run waits for: when the wait is left while an
// interrupt is pending (by RunInterrupted or any other exception), the
// child is ended and waited for before its handle closes, so that no
// program of the run outlives it and its files can be removed. A child
// that had the same interrupt itself gets time to end on its own first.
class InterruptibleWait {
 public:
  InterruptibleWait(sys::Handle process, bool childSharesConsole)
      : process_(process), sharesConsole_(childSharesConsole) {}
  InterruptibleWait(const InterruptibleWait&) = delete;
  InterruptibleWait& operator=(const InterruptibleWait&) = delete;
  ~InterruptibleWait() {
    if (sys::interruptPending()) endChild();
  }

 private:
  bool endedWithin(uint32_t milliseconds) {
    bool ended = false;
    return !sys::waitForChild(process_, milliseconds, ended).ok() || ended;
  }

  void endChild() {
    if (endedWithin(0)) return;
    if (sys::interruptReachedChild(sharesConsole_) && endedWithin(kInterruptGraceMilliseconds)) {
      return;
    }
    if (sys::stopChild(process_, false) == sys::kErrorSuccess &&
        endedWithin(kInterruptGraceMilliseconds)) {
      return;
    }
    sys::stopChild(process_, true);
    endedWithin(kInterruptGraceMilliseconds);
  }

  sys::Handle process_;
  bool sharesConsole_;
};

}  // namespace

ChildProcess::ChildProcess(const String& commandLine, const ChildOptions& options)
    : commandLine_(commandLine), options_(options) {}

sys::ChildStartup ChildProcess::startup(uint32_t creationFlags) const {
  sys::ChildStartup startup;
  startup.commandLine = commandLine_;
  startup.workingDirectory = options_.workingDirectory;
  startup.creationFlags = creationFlags;
  return startup;
}

int32_t ChildProcess::runWithoutCapture(uint32_t creationFlags) {
  ScopedHandle process;
  ScopedHandle thread;
  start(startup(creationFlags), process, thread);
  // A child that is not waited for outlives the launcher on purpose; an
  // interrupt does not end it.
  if (!options_.wait) return 0;
  InterruptibleWait guard(process.get(), sharesConsole(creationFlags));
  bool ended = false;
  check(sys::waitForChild(process.get(), sys::kWaitForever, ended), kWaitFailed);
  if (!ended) throwIfInterrupted();
  return static_cast<int32_t>(exitCodeOf(process.get()));
}

int32_t ChildProcess::runWithCapture(uint32_t creationFlags) {
  ScopedHandle outputRead;
  ScopedHandle outputWrite;
  ScopedHandle errorRead;
  ScopedHandle errorWrite;
  openPipe(outputRead, outputWrite);
  openPipe(errorRead, errorWrite);

  sys::ChildStartup child = startup(creationFlags);
  child.standardOutput = outputWrite.get();
  child.standardError = errorWrite.get();
  ScopedHandle process;
  ScopedHandle thread;
  start(child, process, thread);
  // Only the child holds the write ends now, so each pipe breaks when it ends.
  outputWrite.close();
  errorWrite.close();

  uint32_t exitCode;
  {
    InterruptibleWait guard(process.get(), sharesConsole(creationFlags));
    exitCode = captureUntilEnd(process.get(), outputRead.get(), errorRead.get());
  }
  thread.close();
  process.close();
  return static_cast<int32_t>(exitCode);
}

// Reads both pipes in turn, a chunk each per pass, without pausing while
// data arrives; a pass that follows one without data first checks whether
// the child has ended and, while it runs, pauses until it writes or ends.
// Ends once the child has ended and a pass found both pipes empty: all it
// wrote is in the pipes by then, so nothing is gained by waiting longer.
// Both pipes are read even when the caller wants only one stream, so that
// the child never blocks on a full pipe.
uint32_t ChildProcess::captureUntilEnd(sys::Handle process, sys::Handle outputPipe,
                                       sys::Handle errorPipe) {
  // The end is told by waiting on the process rather than by its exit code,
  // which a child can set to the "still active" value itself.
  bool ended = false;
  uint32_t exitCode = sys::kErrorStillActive;
  uint32_t lastOutputRead = 0;
  uint32_t lastErrorRead = 0;
  CapturedStream output{options_.standardOutput};
  CapturedStream error{options_.standardError};
  for (;;) {
    if (!ended) throwIfInterrupted();
    if (!ended && lastOutputRead == 0 && lastErrorRead == 0) {
      check(sys::waitForChild(process, 0, ended), kWaitFailed);
      if (ended) {
        exitCode = exitCodeOf(process);
      } else {
        sys::pauseForChildOutput(process, outputPipe, errorPipe, kIdlePauseMilliseconds);
      }
    }
    lastOutputRead = drainPipe(outputPipe, output, options_.progress);
    lastErrorRead = drainPipe(errorPipe, error, options_.progress);
    if (ended && lastOutputRead == 0 && lastErrorRead == 0) return exitCode;
  }
}

uint32_t drainPipe(sys::Handle readEnd, CapturedStream& stream, StatusDisplay* progress) {
  uint32_t waiting = 0;
  sys::Result asked = sys::pipeBytesWaiting(readEnd, waiting);
  if (asked.is(sys::kErrorBrokenPipe)) return 0;
  check(asked, "PeekNamedPipe failed  ==>  ");
  if (waiting == 0) return 0;

  char buffer[kChunkBytes + 2] = {};
  uint32_t read = 0;
  const sys::Result got = sys::readPipe(readEnd, buffer, kChunkBytes, read);
  if (got.is(sys::kErrorBrokenPipe)) return 0;
  check(got, "ReadFile failed  ==>  ");
  // The chunk is taken as zero-terminated text.
  const void* zero = std::memchr(buffer, '\0', read);
  uint32_t length = zero ? static_cast<uint32_t>(static_cast<const char*>(zero) - buffer) : read;
  if (stream.target) stream.target->append(buffer, length);
  // A step for each block of the stream begun; a read of 4,096 bytes at
  // most begins one at most.
  const uint64_t begunBefore = (stream.bytesRead + kProgressBlockBytes - 1) / kProgressBlockBytes;
  stream.bytesRead += read;
  const uint64_t begun = (stream.bytesRead + kProgressBlockBytes - 1) / kProgressBlockBytes;
  if (progress && begun > begunBefore) progress->step(static_cast<int32_t>(begun - begunBefore));
  return read;
}

uint32_t childCreationFlags(bool showConsole, bool newConsole, bool windowedLauncher) {
  if (windowedLauncher) return sys::kCreateNoWindow | sys::kDetachedProcess;
  uint32_t flags = showConsole ? 0 : sys::kCreateNoWindow | sys::kDetachedProcess;
  if (newConsole) flags |= sys::kCreateNewConsole;
  return flags;
}

bool sharesConsole(uint32_t creationFlags) {
  return (creationFlags & (sys::kDetachedProcess | sys::kCreateNewConsole)) == 0;
}

int32_t runChild(const String& command, const ChildOptions& options) {
  throwIfInterrupted();
  requireCommandFits(command, "The command");
  ChildProcess child(command, options);
  uint32_t flags =
      childCreationFlags(options.showConsole, options.newConsole, sys::isWindowedProgram());
  return options.capture ? child.runWithCapture(flags) : child.runWithoutCapture(flags);
}

}  // namespace tw
