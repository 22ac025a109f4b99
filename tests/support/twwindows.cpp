// What a person would see of a Windows program, for the integration tests
// of the windowed launcher: lists the top-level windows of the processes
// with a given program name, with their class names, texts, child controls
// and visibility, and can press a button or close a window. Windows only;
// the native build answers every command with exit value 2.
//
//   twwindows wait EXE SECONDS [TEXT]
//       waits until a process named EXE has a visible top-level window
//       whose title or control texts contain TEXT, then lists its windows
//   twwindows press EXE SECONDS BUTTON
//       waits for a visible window of EXE with a button labelled BUTTON
//       (mnemonic "&" ignored), lists its windows and presses the button
//   twwindows close EXE SECONDS TEXT
//       waits for a visible window of EXE titled TEXT and closes it as its
//       title bar's close button does
//   twwindows foreground
//       prints the foreground window as "foreground EXE TEXT"
//   twwindows consoles EXE
//       prints "console PID yes" or "console PID no" for every process
//       named EXE: whether it is attached to a console
//
// Lists are lines "window CLASS visible=0|1 TEXT", each followed by its
// controls as "  control CLASS visible=0|1 TEXT", in UTF-8. Exit value 0
// on success, 1 when the wait timed out, 2 for a usage error.
#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

std::wstring wide(const char* text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring result(static_cast<size_t>(size > 0 ? size - 1 : 0), L'\0');
  if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), size);
  return result;
}

std::wstring lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

std::wstring withoutMnemonics(const std::wstring& text) {
  std::wstring result;
  for (wchar_t c : text) {
    if (c != L'&') result.push_back(c);
  }
  return result;
}

// The ids of the processes whose program file is named exe.
std::vector<DWORD> processesNamed(const std::wstring& exe) {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    std::wstring name = entry.szExeFile;
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name = name.substr(slash + 1);
    if (lower(name) == lower(exe)) ids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return ids;
}

struct Control {
  HWND handle;
  std::wstring className;
  std::wstring text;
  bool visible;
};

struct Window {
  Control self;
  std::vector<Control> controls;
};

Control describe(HWND handle) {
  wchar_t className[256] = {};
  GetClassNameW(handle, className, 256);
  // The text the system keeps for the window, read without sending it a
  // message: a window whose thread does not answer (one still starting, or
  // waiting for a child) cannot hold the listing up.
  wchar_t text[1024] = {};
  InternalGetWindowText(handle, text, 1024);
  return {handle, className, text, IsWindowVisible(handle) != FALSE};
}

struct Search {
  std::vector<DWORD> processes;
  std::vector<Window> windows;
};

BOOL CALLBACK addControl(HWND handle, LPARAM context) {
  reinterpret_cast<Window*>(context)->controls.push_back(describe(handle));
  return TRUE;
}

BOOL CALLBACK addWindow(HWND handle, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(handle, &process);
  for (DWORD id : search->processes) {
    if (id != process) continue;
    Window window{describe(handle), {}};
    EnumChildWindows(handle, addControl, reinterpret_cast<LPARAM>(&window));
    search->windows.push_back(window);
  }
  return TRUE;
}

std::vector<Window> windowsOf(const std::wstring& exe) {
  Search search;
  search.processes = processesNamed(exe);
  if (!search.processes.empty()) EnumWindows(addWindow, reinterpret_cast<LPARAM>(&search));
  return search.windows;
}

void print(const std::vector<Window>& windows) {
  for (const Window& window : windows) {
    std::printf("window %s visible=%d %s\n", utf8(window.self.className).c_str(),
                window.self.visible ? 1 : 0, utf8(window.self.text).c_str());
    for (const Control& control : window.controls) {
      std::printf("  control %s visible=%d %s\n", utf8(control.className).c_str(),
                  control.visible ? 1 : 0, utf8(control.text).c_str());
    }
  }
  std::fflush(stdout);
}

bool contains(const Window& window, const std::wstring& text) {
  if (window.self.text.find(text) != std::wstring::npos) return true;
  for (const Control& control : window.controls) {
    if (control.text.find(text) != std::wstring::npos) return true;
  }
  return false;
}

const Control* buttonOf(const Window& window, const std::wstring& label) {
  for (const Control& control : window.controls) {
    if (lower(control.className) == L"button" && withoutMnemonics(control.text) == label) {
      return &control;
    }
  }
  return nullptr;
}

// Polls until match finds a visible window; null after the time limit.
template <typename Match>
bool waitFor(const std::wstring& exe, double seconds, Match match, std::vector<Window>& seen,
             const Window*& found) {
  const DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds * 1000);
  for (;;) {
    seen = windowsOf(exe);
    for (const Window& window : seen) {
      if (window.self.visible && match(window)) {
        found = &window;
        return true;
      }
    }
    if (static_cast<LONG>(GetTickCount() - deadline) >= 0) return false;
    Sleep(100);
  }
}

int usage() {
  std::fputs("usage: twwindows wait|press|close|consoles EXE ... | foreground\n", stderr);
  return 2;
}

}  // namespace

// The program file name of a process, or empty.
std::wstring processName(DWORD id) {
  std::wstring name;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return name;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == id) name = entry.szExeFile;
  }
  CloseHandle(snapshot);
  return name;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "foreground") {
    HWND window = GetForegroundWindow();
    DWORD process = 0;
    if (window) GetWindowThreadProcessId(window, &process);
    std::printf("foreground %s %s\n", utf8(processName(process)).c_str(),
                window ? utf8(describe(window).text).c_str() : "");
    return 0;
  }
  if (argc < 3) return usage();
  const std::string command = argv[1];
  const std::wstring exe = wide(argv[2]);
  if (command == "consoles") {
    FreeConsole();
    for (DWORD id : processesNamed(exe)) {
      const bool attached = AttachConsole(id) != FALSE;
      if (attached) FreeConsole();
      std::printf("console %lu %s\n", static_cast<unsigned long>(id), attached ? "yes" : "no");
    }
    return 0;
  }
  if (argc < 4) return usage();
  const double seconds = std::atof(argv[3]);
  const std::wstring text = argc > 4 ? wide(argv[4]) : std::wstring();
  std::vector<Window> seen;
  const Window* found = nullptr;
  bool ok = false;
  if (command == "wait") {
    ok = waitFor(
        exe, seconds, [&](const Window& w) { return contains(w, text); }, seen, found);
  } else if (command == "press") {
    ok = waitFor(
        exe, seconds, [&](const Window& w) { return buttonOf(w, text) != nullptr; }, seen, found);
  } else if (command == "close") {
    ok = waitFor(
        exe, seconds, [&](const Window& w) { return w.self.text == text; }, seen, found);
  } else {
    return usage();
  }
  print(seen);
  if (!ok) {
    std::puts("timeout");
    return 1;
  }
  if (command == "press") {
    const Control* button = buttonOf(*found, text);
    const int id = GetDlgCtrlID(button->handle);
    PostMessageW(found->self.handle, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button->handle));
  } else if (command == "close") {
    PostMessageW(found->self.handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  return 0;
}

#else
#include <cstdio>

int main() {
  std::fputs("twwindows: Windows only\n", stderr);
  return 2;
}
#endif
