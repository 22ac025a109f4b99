// Child processes and pipes of the POSIX backend: the Windows-style command
// line is split by the Windows rules and started with posix_spawn.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/interrupt.h"
#include "platform/posix/errors.h"
#include "platform/posix/interrupts.h"
#include "platform/system.h"

extern char** environ;

namespace tw::sys {

namespace {

// What a Handle points to on POSIX.
struct PosixHandle {
  enum class Kind { kPipeEnd, kProcess };
  Kind kind;
  int fd = -1;          // pipe end
  bool broken = false;  // read end: empty and closed by every writer
  pid_t pid = -1;       // process
  bool ended = false;
  int status = 0;      // wait status once ended
  int processFd = -1;  // readable once the process has ended (pidfd)
  bool noProcessFd = false;
};

PosixHandle* fromHandle(Handle handle) { return static_cast<PosixHandle*>(handle); }

// Children whose handles were closed while they ran; reaped when they end.
// Process-wide: a child belongs to the process, not to the run that started
// it, and any later start reaps those that have ended.
std::vector<pid_t>& detachedChildren() {
  static std::vector<pid_t> children;
  return children;
}

void reapDetachedChildren() {
  std::vector<pid_t>& children = detachedChildren();
  for (size_t i = 0; i < children.size();) {
    int status = 0;
    pid_t done = waitpid(children[i], &status, WNOHANG);
    if (done == 0) {
      ++i;
    } else {
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// Collects the child's status if it has ended; blocks when asked to.
uint32_t pollProcess(PosixHandle* process, bool block) {
  if (process->ended) return kErrorSuccess;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(process->pid, &status, block ? 0 : WNOHANG);
    if (done == process->pid) {
      process->ended = true;
      process->status = status;
      return kErrorSuccess;
    }
    if (done == 0) return kErrorSuccess;
    if (errno != EINTR) return errnoToError(errno);
  }
}

// A descriptor that becomes readable when the process ends, opened on first
// use; -1 where the kernel has none (before Linux 5.3).
int processFdOf(PosixHandle* process) {
  if (process->processFd < 0 && !process->noProcessFd && !process->ended) {
    long fd = syscall(SYS_pidfd_open, process->pid, 0);
    if (fd >= 0) {
      fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
      process->processFd = static_cast<int>(fd);
    } else {
      process->noProcessFd = true;
    }
  }
  return process->processFd;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's path, resolved before the child changes directory: a name
// with a slash against the launcher's current directory, a bare name on PATH.
uint32_t resolveProgram(const String& name, std::string& path) {
  std::string given = name.str();
  if (given.find('/') != std::string::npos) {
    if (given[0] == '/') {
      path = given;
      return kErrorSuccess;
    }
    std::vector<char> directory(4096);
    if (!getcwd(directory.data(), directory.size())) return errnoToError(errno);
    path = std::string(directory.data()) + "/" + given;
    return kErrorSuccess;
  }
  const char* search = std::getenv("PATH");
  std::string entries = search ? search : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t end = entries.find(':', start);
    std::string directory = entries.substr(start, end == std::string::npos ? end : end - start);
    std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + given;
    if (isExecutableFile(candidate)) {
      path = candidate;
      return kErrorSuccess;
    }
    if (end == std::string::npos) return kErrorFileNotFound;
    start = end + 1;
  }
}

uint32_t checkWorkingDirectory(const String& directory) {
  if (directory.empty()) return kErrorSuccess;
  struct stat info;
  if (stat(directory.cStr(), &info) != 0)
    return errno == ENOENT ? kErrorDirectory : errnoToError(errno);
  return S_ISDIR(info.st_mode) ? kErrorSuccess : kErrorDirectory;
}

// posix_spawn_file_actions_t that destroys itself.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

uint32_t prepareStreams(const ChildStartup& startup, FileActions& actions) {
  int result = 0;
  if (startup.standardOutput && startup.standardError) {
    result =
        posix_spawn_file_actions_adddup2(actions.get(), fromHandle(startup.standardOutput)->fd, 1);
    if (result == 0) {
      result =
          posix_spawn_file_actions_adddup2(actions.get(), fromHandle(startup.standardError)->fd, 2);
    }
  } else if (startup.creationFlags & kDetachedProcess) {
    // A detached child has no console: nothing to read, nowhere to write.
    result = posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    for (int stream = 1; result == 0 && stream <= 2; ++stream) {
      result = posix_spawn_file_actions_addopen(actions.get(), stream, "/dev/null", O_WRONLY, 0);
    }
  }
  if (result == 0 && !startup.workingDirectory.empty()) {
    result = posix_spawn_file_actions_addchdir_np(actions.get(), startup.workingDirectory.cStr());
  }
  return result == 0 ? kErrorSuccess : errnoToError(result);
}

}  // namespace

void closeHandle(Handle handle) {
  PosixHandle* object = fromHandle(handle);
  if (!object) return;
  if (object->kind == PosixHandle::Kind::kPipeEnd) {
    close(object->fd);
    delete object;
    return;
  }
  if (object->processFd >= 0) close(object->processFd);
  if (pollProcess(object, false) == kErrorSuccess && !object->ended) {
    detachedChildren().push_back(object->pid);
  }
  delete object;
}

Result createPipe(Handle& readEnd, Handle& writeEnd) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return Result::failure(errnoToError(errno));
  if (fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0) {
    uint32_t error = errnoToError(errno);
    close(ends[0]);
    close(ends[1]);
    return Result::failure(error);
  }
  readEnd = new PosixHandle{PosixHandle::Kind::kPipeEnd, ends[0]};
  writeEnd = new PosixHandle{PosixHandle::Kind::kPipeEnd, ends[1]};
  return Result();
}

Result startChild(const ChildStartup& startup, Handle& process, Handle& thread) {
  reapDetachedChildren();
  uint32_t start = 0;
  while (start < startup.commandLine.length() && isBlank(startup.commandLine[start])) ++start;
  StringList arguments;
  splitCommandLine(startup.commandLine.substr(start), arguments);
  if (arguments.count() == 0) return Result::failure(kErrorInvalidParameter);
  if (arguments.at(0).empty()) return Result::failure(kErrorFileNotFound);

  std::string program;
  uint32_t error = resolveProgram(arguments.at(0), program);
  if (error == kErrorSuccess) error = checkWorkingDirectory(startup.workingDirectory);
  if (error != kErrorSuccess) return Result::failure(error);

  FileActions actions;
  error = prepareStreams(startup, actions);
  if (error != kErrorSuccess) return Result::failure(error);

  std::vector<char*> argv;
  for (int32_t i = 0; i < arguments.count(); ++i) {
    argv.push_back(const_cast<char*>(arguments.at(i).cStr()));
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  int result = posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
  if (result != 0) return Result::failure(errnoToError(result));
  PosixHandle* child = new PosixHandle{PosixHandle::Kind::kProcess};
  child->pid = pid;
  process = child;
  thread = nullptr;
  return Result();
}

namespace {

// Waits until the child ends or an interrupt arrives: poll() on the
// child's process descriptor and the interrupt's self-pipe, or, without a
// process descriptor, a look every few milliseconds.
uint32_t waitUntilEndOrInterrupt(PosixHandle* child) {
  for (;;) {
    uint32_t error = pollProcess(child, false);
    if (error != kErrorSuccess || child->ended || interruptPending()) return error;
    pollfd entries[2];
    nfds_t count = 0;
    const int processFd = processFdOf(child);
    if (processFd >= 0) entries[count++] = pollfd{processFd, POLLIN, 0};
    const int wakeFd = interruptWakeDescriptor();
    if (wakeFd >= 0) entries[count++] = pollfd{wakeFd, POLLIN, 0};
    poll(entries, count, processFd >= 0 ? -1 : 5);
  }
}

}  // namespace

Result waitForChild(Handle process, uint32_t timeoutMilliseconds, bool& ended) {
  PosixHandle* child = fromHandle(process);
  if (timeoutMilliseconds == kWaitForever) {
    const uint32_t error = waitUntilEndOrInterrupt(child);
    ended = child->ended;
    return Result::failure(error);
  }
  uint32_t error = pollProcess(child, false);
  for (uint32_t waited = 0; error == kErrorSuccess && !child->ended && waited < timeoutMilliseconds;
       ++waited) {
    sleepMilliseconds(1);
    error = pollProcess(child, false);
  }
  ended = child->ended;
  return Result::failure(error);
}

Result childExitCode(Handle process, uint32_t& code) {
  PosixHandle* child = fromHandle(process);
  uint32_t error = pollProcess(child, false);
  if (error != kErrorSuccess) return Result::failure(error);
  if (!child->ended) {
    code = kErrorStillActive;
  } else if (WIFEXITED(child->status)) {
    code = static_cast<uint32_t>(WEXITSTATUS(child->status));
  } else if (WIFSIGNALED(child->status)) {
    code = 128u + static_cast<uint32_t>(WTERMSIG(child->status));
  } else {
    code = kErrorStillActive;
  }
  return Result();
}

Result pipeBytesWaiting(Handle readEnd, uint32_t& count) {
  PosixHandle* pipe = fromHandle(readEnd);
  int waiting = 0;
  if (ioctl(pipe->fd, FIONREAD, &waiting) != 0) return Result::failure(errnoToError(errno));
  if (waiting == 0 && !pipe->broken) {
    // Empty: broken when every writer has gone. Once they have, nothing
    // more can arrive, so a second look settles it.
    pollfd entry{pipe->fd, POLLIN, 0};
    if (poll(&entry, 1, 0) == 1 && (entry.revents & (POLLHUP | POLLERR))) {
      if (ioctl(pipe->fd, FIONREAD, &waiting) != 0) return Result::failure(errnoToError(errno));
      pipe->broken = waiting == 0;
    }
  }
  if (waiting == 0 && pipe->broken) return Result::failure(kErrorBrokenPipe);
  count = static_cast<uint32_t>(waiting);
  return Result();
}

Result readPipe(Handle readEnd, char* buffer, uint32_t capacity, uint32_t& count) {
  PosixHandle* pipe = fromHandle(readEnd);
  for (;;) {
    ssize_t got = read(pipe->fd, buffer, capacity);
    if (got > 0) {
      count = static_cast<uint32_t>(got);
      return Result();
    }
    if (got == 0) {
      pipe->broken = true;
      return Result::failure(kErrorBrokenPipe);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      count = 0;
      return Result();
    }
    if (errno != EINTR) return Result::failure(errnoToError(errno));
  }
}

void pauseForChildOutput(Handle process, Handle outputReadEnd, Handle errorReadEnd,
                         uint32_t milliseconds) {
  PosixHandle* child = fromHandle(process);
  pollfd entries[4];
  nfds_t count = 0;
  for (Handle handle : {outputReadEnd, errorReadEnd}) {
    PosixHandle* pipe = fromHandle(handle);
    if (pipe && !pipe->broken) entries[count++] = pollfd{pipe->fd, POLLIN, 0};
  }
  int processFd = processFdOf(child);
  if (processFd >= 0) entries[count++] = pollfd{processFd, POLLIN, 0};
  if (interruptPending()) return;
  const int wakeFd = interruptWakeDescriptor();
  if (count > 0 && wakeFd >= 0) entries[count++] = pollfd{wakeFd, POLLIN, 0};
  if (count > 0) {
    poll(entries, count, static_cast<int>(milliseconds));
    return;
  }
  // Without a process descriptor and with both pipes broken, only asking
  // again and again tells the end.
  bool ended = false;
  for (uint32_t waited = 0; waited < milliseconds && !ended && !interruptPending(); ++waited) {
    if (pollProcess(child, false) != kErrorSuccess) return;
    ended = child->ended;
    if (!ended) sleepMilliseconds(1);
  }
}

uint32_t stopChild(Handle process, bool force) {
  PosixHandle* child = fromHandle(process);
  if (pollProcess(child, false) == kErrorSuccess && child->ended) return kErrorSuccess;
  if (kill(child->pid, force ? SIGKILL : SIGTERM) != 0 && errno != ESRCH) {
    return errnoToError(errno);
  }
  return kErrorSuccess;
}

}  // namespace tw::sys
