// Child processes and anonymous pipes of the Win32 backend.
#include <vector>

#include "platform/system.h"
#include "platform/win32/errors.h"
#include "platform/win32/interrupts.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

namespace {

// Shared by the pipe ends and, when output is redirected, by the process and thread handles. The
// null descriptor means default security.
SECURITY_ATTRIBUTES inheritableAttributes() {
  SECURITY_ATTRIBUTES attributes = {};
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = nullptr;
  attributes.bInheritHandle = TRUE;
  return attributes;
}

// CreateProcessA may write into its command line, so it gets a copy.
std::vector<char> writableCopy(const String& text) {
  // The extra element is the terminating zero: a text of length 4 gives 5 chars.
  return std::vector<char>(text.cStr(), text.cStr() + text.length() + 1);
}

}  // namespace

void closeHandle(Handle handle) {
  // A null handle is passed over, so a handle that was never opened may be given here.
  if (handle) CloseHandle(handle);
}

// Both ends are inheritable, and the two outputs are set only on success. The parent has to close
// its own writeEnd once the child has started, or reading never reaches the end of the output.
Result createPipe(Handle& readEnd, Handle& writeEnd) {
  SECURITY_ATTRIBUTES attributes = inheritableAttributes();
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  if (!CreatePipe(&reading, &writing, &attributes, 0)) return lastFailure();
  readEnd = reading;
  writeEnd = writing;
  return Result();
}

Result startChild(const ChildStartup& startup, Handle& process, Handle& thread) {
  // Some systems fault on a CreateProcessA without any program name.
  if (startup.commandLine.empty()) return Result::failure(ERROR_INVALID_PARAMETER);
  // Redirection needs both handles; with only one set, the child starts as if neither were.
  const bool redirect = startup.standardOutput && startup.standardError;
  STARTUPINFOA info = {};
  info.cb = sizeof info;
  if (redirect) {
    info.dwFlags = STARTF_USESTDHANDLES;
    info.hStdOutput = startup.standardOutput;
    info.hStdError = startup.standardError;
    // STARTF_USESTDHANDLES replaces all three standard handles, so the child's input has to be
    // passed on as well.
    info.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    info.wShowWindow = 0;
  }
  SECURITY_ATTRIBUTES processAttributes = inheritableAttributes();
  SECURITY_ATTRIBUTES threadAttributes = inheritableAttributes();
  PROCESS_INFORMATION started = {};
  BOOL created = FALSE;
  if (useWideApi()) {
    // The child gets the exact UTF-16 command line.
    STARTUPINFOW wideInfo = {};
    wideInfo.cb = sizeof wideInfo;
    wideInfo.dwFlags = info.dwFlags;
    wideInfo.hStdOutput = info.hStdOutput;
    wideInfo.hStdError = info.hStdError;
    wideInfo.hStdInput = info.hStdInput;
    wideInfo.wShowWindow = info.wShowWindow;
    // CreateProcessW may write into its command line too, hence a string that is not const.
    std::wstring commandLine = toWide(startup.commandLine);
    const std::wstring directory = toWide(startup.workingDirectory);
    created = CreateProcessW(nullptr, commandLine.data(), redirect ? &processAttributes : nullptr,
                             redirect ? &threadAttributes : nullptr, redirect ? TRUE : FALSE,
                             startup.creationFlags, nullptr,
                             directory.empty() ? nullptr : directory.c_str(), &wideInfo, &started);
  } else {
    std::vector<char> commandLine = writableCopy(startup.commandLine);
    created = CreateProcessA(
        nullptr, commandLine.data(), redirect ? &processAttributes : nullptr,
        redirect ? &threadAttributes : nullptr, redirect ? TRUE : FALSE, startup.creationFlags,
        nullptr, startup.workingDirectory.empty() ? nullptr : startup.workingDirectory.cStr(),
        &info, &started);
  }
  if (!created) return lastFailure();
  // The caller now owns both handles and releases each with closeHandle.
  process = started.hProcess;
  thread = started.hThread;
  return Result();
}

namespace {

// Waits for the process, and without a time limit for an interrupt too.
DWORD waitForProcessOrInterrupt(HANDLE process, DWORD milliseconds) {
  HANDLE interrupt = interruptWaitHandle();
  if (!interrupt) return WaitForSingleObject(process, milliseconds);
  HANDLE handles[2] = {process, interrupt};
  // FALSE waits for either handle. If both are signalled the lower index is reported, so the
  // process must stay first: a child that has ended then counts as ended despite a pending
  // interrupt.
  return WaitForMultipleObjects(2, handles, FALSE, milliseconds);
}

}  // namespace

Result waitForChild(Handle process, uint32_t timeoutMilliseconds, bool& ended) {
  DWORD result = timeoutMilliseconds == kWaitForever
                     ? waitForProcessOrInterrupt(process, INFINITE)
                     : WaitForSingleObject(process, timeoutMilliseconds);
  if (result == WAIT_FAILED) return lastFailure();
  // A timeout and an interrupt (WAIT_OBJECT_0 + 1) both give success with ended false.
  ended = result == WAIT_OBJECT_0;
  return Result();
}

Result childExitCode(Handle process, uint32_t& code) {
  DWORD exitCode = 0;
  // For a process still running this succeeds with STILL_ACTIVE (259), so the code means something
  // only after waitForChild has set ended.
  if (!GetExitCodeProcess(process, &exitCode)) return lastFailure();
  code = exitCode;
  return Result();
}

Result pipeBytesWaiting(Handle readEnd, uint32_t& count) {
  DWORD waiting = 0;
  // Without a buffer this only counts the bytes, neither removing them nor blocking.
  if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr)) return lastFailure();
  count = waiting;
  return Result();
}

Result readPipe(Handle readEnd, char* buffer, uint32_t capacity, uint32_t& count) {
  DWORD got = 0;
  // Blocks while the pipe is empty and may return less than capacity. Once every write end is
  // closed and the data is drained, it fails with ERROR_BROKEN_PIPE.
  if (!ReadFile(readEnd, buffer, capacity, &got, nullptr)) return lastFailure();
  count = got;
  return Result();
}

// Anonymous pipes cannot be waited on, but the process can: the pause ends
// when the child does, or an interrupt comes.
void pauseForChildOutput(Handle process, Handle, Handle, uint32_t milliseconds) {
  // The result is dropped, so the caller has to check the pipes and the process again afterwards.
  waitForProcessOrInterrupt(process, milliseconds);
}

}  // namespace tw::sys
