// Single instances of the Win32 backend: the claim is a mutex named after
// the instance in the session's namespace ("Local\"), which the system
// removes when its last holder ends, however it ends; beside it a named
// memory block holds the claiming process's id, so that a later start can
// find that process's windows and those of the programs it started.
#include "platform/single_instance.h"

#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/win32/windows_api.h"
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace tw::sys {

namespace {

std::wstring objectName(const String& name, const wchar_t* suffix) {
  std::u16string wide = utf16FromText(name);
  if (wide.empty()) wide.assign(name.cStr(), name.cStr() + name.length());
  return L"Local\\Tarrowind." + std::wstring(wide.begin(), wide.end()) + suffix;
}

// The claiming process and the processes it started.
std::vector<DWORD> instanceProcesses(DWORD owner) {
  std::vector<DWORD> processes = {owner};
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID == owner) processes.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return processes;
}

struct WindowSearch {
  std::vector<DWORD> processes;
  HWND found = nullptr;
};

BOOL CALLBACK findWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  for (DWORD id : search->processes) {
    if (id == process) {
      search->found = window;
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

InstanceClaim::~InstanceClaim() {
  if (owner_) CloseHandle(owner_);
  if (mutex_) CloseHandle(mutex_);
}

bool InstanceClaim::claim(const String& name) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, objectName(name, L".instance").c_str());
  if (!mutex) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  mutex_ = mutex;
  HANDLE owner = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                                    objectName(name, L".owner").c_str());
  if (!owner) return true;
  owner_ = owner;
  if (void* view = MapViewOfFile(owner, FILE_MAP_WRITE, 0, 0, sizeof(DWORD))) {
    *static_cast<DWORD*>(view) = GetCurrentProcessId();
    UnmapViewOfFile(view);
  }
  return true;
}

bool showClaimingInstance(const String& name) {
  HANDLE owner = OpenFileMappingW(FILE_MAP_READ, FALSE, objectName(name, L".owner").c_str());
  if (!owner) return false;
  DWORD ownerId = 0;
  if (void* view = MapViewOfFile(owner, FILE_MAP_READ, 0, 0, sizeof(DWORD))) {
    ownerId = *static_cast<DWORD*>(view);
    UnmapViewOfFile(view);
  }
  CloseHandle(owner);
  if (ownerId == 0) return false;
  WindowSearch search;
  search.processes = instanceProcesses(ownerId);
  EnumWindows(findWindow, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return false;
  if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
  // A program may hand the foreground to another only while it is the
  // foreground one itself; the started launcher is, as the user's choice.
  AllowSetForegroundWindow(ASFW_ANY);
  SetForegroundWindow(search.found);
  return true;
}

}  // namespace tw::sys
