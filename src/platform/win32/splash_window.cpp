/*
 * Draws the splash on a thread with its own message loop, so that it stays alive while the
 * launcher's thread works. show stores the bitmap and timeout, starts threadMain and waits until
 * that thread has created the window and signalled. A timer in the window then polls for a child's
 * visible window or the timeout, while close posts a message and waits for the thread. Each of
 * these ends in DestroyWindow on the window's own thread, and WM_DESTROY then stops the loop.
 */
#include "platform/win32/splash_window.h"

// After windows.h, which it needs.
#include <tlhelp32.h>

#include <vector>

namespace tw::sys {

namespace {

const wchar_t kClassName[] = L"TarrowindSplash";
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchMilliseconds = 100;
// Only the thread that created a window can destroy it, so close posts this instead of calling
// DestroyWindow.
constexpr UINT kCloseMessage = WM_APP + 1;
constexpr DWORD kStartTimeout = 5000;

// The one splash of the process, for the progress window's thread to ask.
volatile LONG shownCount = 0;

// Bytes pass through uint8_t because a signed char of 0x80 or more would spread its sign over the
// higher bytes. The bytes 2C 01 00 00 give 300. The caller ensures that at + 3 lies within bytes.
int32_t little32(const String& bytes, uint32_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
                              static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
                              static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

struct WindowSearch {
  std::vector<DWORD> children;
  bool found = false;
};

BOOL CALLBACK checkWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  if (!IsWindowVisible(window)) return TRUE;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  for (DWORD child : search->children) {
    if (child == process) {
      search->found = true;
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

// Exchanging 0 for 0 leaves the count as it is and reads it atomically.
bool splashWindowShown() { return InterlockedCompareExchange(&shownCount, 0, 0) > 0; }

void SplashWindow::show(const String& bitmap, uint32_t timeoutSeconds) {
  // The earlier thread reads the fields set below, so it has to end first.
  close();
  bitmap_ = bitmap;
  timeoutSeconds_ = timeoutSeconds;
  started_ = GetTickCount();
  ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!ready_) return;
  thread_ = CreateThread(nullptr, 0, threadMain, this, 0, nullptr);
  // The thread signals even when it gets no window, so a failed creation does not cost the whole
  // timeout.
  if (thread_) WaitForSingleObject(ready_, kStartTimeout);
  CloseHandle(ready_);
  ready_ = nullptr;
}

void SplashWindow::close() {
  if (!thread_) return;
  if (window_) PostMessageW(window_, kCloseMessage, 0, 0);
  // Returns at once when the splash has already ended by itself.
  WaitForSingleObject(thread_, kStartTimeout);
  CloseHandle(thread_);
  thread_ = nullptr;
  window_ = nullptr;
}

// A child is a process whose parent is this one: the launched program, or
// a verifier, which shows no window.
bool SplashWindow::childShowsWindow() const {
  WindowSearch search;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    // Leaving out this process keeps the splash's own visible window from counting as a child's.
    if (entry.th32ParentProcessID == self && entry.th32ProcessID != self) {
      search.children.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  if (search.children.empty()) return false;
  EnumWindows(checkWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

DWORD WINAPI SplashWindow::threadMain(void* self) {
  auto* splash = static_cast<SplashWindow*>(self);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_APPSTARTING));
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);  // fails harmlessly when registered before

  // Offsets count from the file's start: after the 14-byte file header, the width is at 14 + 4 and
  // the height at 14 + 8. A negative height marks rows stored top down.
  const int width = little32(splash->bitmap_, 18);
  const int height = little32(splash->bitmap_, 22) < 0 ? -little32(splash->bitmap_, 22)
                                                       : little32(splash->bitmap_, 22);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND window =
      CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"", WS_POPUP, left, top, width,
                      height, nullptr, nullptr, windowClass.hInstance, splash);
  splash->window_ = window;
  if (window) {
    // Counted before ready_ is signalled, so splashWindowShown already sees the splash when that
    // signal ends show's wait.
    InterlockedIncrement(&shownCount);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    SetTimer(window, kWatchTimer, kWatchMilliseconds, nullptr);
  }
  SetEvent(splash->ready_);
  if (!window) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

void SplashWindow::paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bitmap_.cStr() + 14);
  // The file header holds the offset of the pixels at byte 10, also counted from the file's start.
  const char* pixels = bitmap_.cStr() + little32(bitmap_, 10);
  const int height =
      info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(info->bmiHeader.biWidth),
                    static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(height), pixels, info,
                    DIB_RGB_COLORS);
  EndPaint(window, &paint);
}

LRESULT CALLBACK SplashWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  // WM_NCCREATE brings the pointer given to CreateWindowExW; messages before it find none and get
  // the default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* splash = reinterpret_cast<SplashWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!splash) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      splash->paint(window);
      return 0;
    case WM_TIMER:
      // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
      // 512 ms. A timeout of 0 ends the splash at the first tick.
      if (GetTickCount() - splash->started_ >=
              static_cast<uint64_t>(splash->timeoutSeconds_) * 1000u ||
          splash->childShowsWindow()) {
        DestroyWindow(window);
      }
      return 0;
    case kCloseMessage:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      InterlockedDecrement(&shownCount);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tw::sys
