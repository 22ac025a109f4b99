/*
 * Shows launcher progress in a window that is driven by posted messages and timers. open() starts
 * the thread and waits for its window, which stays hidden until a timer shows it. New texts go
 * into shown_ under lock_, and a message then makes the window's thread copy them into the
 * controls. A delayed close is a timer as well, while an immediate one goes through endThread(),
 * which waits for the thread. Destroying the window ends the message loop and so the thread, and
 * open() looks at the thread to decide between reusing a window and making one.
 */
#include "platform/win32/progress_window.h"

#include <commctrl.h>

#include "platform/win32/interrupts.h"
#include "platform/win32/splash_window.h"

namespace tw::sys {

namespace {

const wchar_t kClassName[] = L"TarrowindProgress";

// Messages the launcher's thread posts to the window.
constexpr UINT kUpdateMessage = WM_APP + 1;
constexpr UINT kCloseMessage = WM_APP + 2;  // wParam: the delay in milliseconds
constexpr UINT kReopenMessage = WM_APP + 3;

// Runs first for the delay given to open(), then again at the splash interval for as long as the
// splash is up.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kCloseTimer = 2;
// How often a window that waits for the splash to go looks again.
constexpr UINT kSplashWaitMilliseconds = 100;

// The client area and its controls, in pixels.
constexpr int kClientWidth = 400;
// From the top, the lines start at 12 and 34, the bar covers 60 to 76 and the button 90 to 116,
// which leaves the margin of 12 below it.
constexpr int kClientHeight = 128;
constexpr int kMargin = 12;
constexpr int kLineHeight = 18;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;

// How long the launcher waits for the window's thread to make the window.
constexpr DWORD kStartTimeout = 5000;

}  // namespace

ProgressWindow::ProgressWindow() { InitializeCriticalSection(&lock_); }

ProgressWindow::~ProgressWindow() {
  // The thread goes first because showTexts() enters lock_.
  endThread();
  DeleteCriticalSection(&lock_);
}

void ProgressWindow::open(const std::wstring& title, const std::wstring& cancelText,
                          uint32_t delayMilliseconds) {
  EnterCriticalSection(&lock_);
  shown_.title = title;
  shown_.cancelText = cancelText;
  // Only a new thread reads this delay; a window that is reused keeps its own timing.
  showDelay_ = delayMilliseconds;
  LeaveCriticalSection(&lock_);
  // Records what the launcher asked for. It stays true if the window cannot be made or the user
  // closes it, and only close() clears it.
  open_ = true;
  // A window whose thread still runs (a close was only asked for) is
  // taken again; one that the user closed has ended its thread.
  if (thread_ && WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT) {
    PostMessageW(window_, kReopenMessage, 0, 0);
    return;
  }
  // The old thread has ended by now, so this merely releases its handle and clears window_ before
  // a new thread is started.
  endThread();
  ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!ready_) return;
  thread_ = CreateThread(nullptr, 0, threadMain, this, 0, nullptr);
  if (thread_) WaitForSingleObject(ready_, kStartTimeout);
  CloseHandle(ready_);
  ready_ = nullptr;
}

void ProgressWindow::update(const std::wstring& mainText, const std::wstring& detailText,
                            int32_t position) {
  EnterCriticalSection(&lock_);
  shown_.mainText = mainText;
  shown_.detailText = detailText;
  shown_.position = position;
  LeaveCriticalSection(&lock_);
  // Posting does not wait for the window's thread. When several updates queue up, each message
  // shows the newest texts, not those it was posted for.
  if (window_) PostMessageW(window_, kUpdateMessage, 0, 0);
}

void ProgressWindow::close(uint32_t delayMilliseconds) {
  open_ = false;
  // Closing now waits for the window's end, so that opening it again right
  // after makes a new one rather than taking one that is going.
  if (delayMilliseconds == 0) {
    endThread();
  } else if (window_) {
    // Returns at once and keeps thread_, so that a later open() can still cancel the close, or
    // endThread() collect the thread.
    PostMessageW(window_, kCloseMessage, delayMilliseconds, 0);
  }
}

// The 0 in wParam makes handle() destroy the window without a timer. Clearing both members
// afterwards keeps update() from posting to a window that is gone and lets this be called again
// without effect.
void ProgressWindow::endThread() {
  if (!thread_) return;
  if (window_) PostMessageW(window_, kCloseMessage, 0, 0);
  WaitForSingleObject(thread_, kStartTimeout);
  CloseHandle(thread_);
  thread_ = nullptr;
  window_ = nullptr;
}

DWORD WINAPI ProgressWindow::threadMain(void* self) {
  auto* progress = static_cast<ProgressWindow*>(self);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // Window classes take a system colour as its index plus one in place of a brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);  // fails harmlessly when registered before

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&frame, style, FALSE);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  EnterCriticalSection(&progress->lock_);
  // Copied so that lock_ is not held while the window is created.
  const std::wstring title = progress->shown_.title;
  const uint32_t delay = progress->showDelay_;
  LeaveCriticalSection(&progress->lock_);
  // WM_CREATE is handled inside this call, so the controls exist when it returns. The last
  // argument reaches windowProcedure() through WM_NCCREATE. Without WS_VISIBLE in the style the
  // window starts hidden.
  HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, title.c_str(), style, left, top,
                                width, height, nullptr, nullptr, windowClass.hInstance, progress);
  progress->window_ = window;
  // Even a delay of 0 goes through the timer, as 1, because the timer's handler is what checks for
  // the splash.
  if (window) SetTimer(window, kShowTimer, delay > 0 ? delay : 1, nullptr);
  // Set after a failed creation too, so that open() need not sit out its timeout.
  SetEvent(progress->ready_);
  if (!window) return 1;
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 for an error, and both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

LRESULT CALLBACK ProgressWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* progress = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE has stored the pointer.
  if (!progress) return DefWindowProcW(window, message, wParam, lParam);
  return progress->handle(window, message, wParam, lParam);
}

void ProgressWindow::createControls(HWND window) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const int width = kClientWidth - 2 * kMargin;
  // The top comes before the left here, unlike in CreateWindowExW. For a child window the menu
  // argument carries the control's id.
  auto make = [&](const wchar_t* type, DWORD style, int top, int left, int w, int h, int id) {
    HWND control =
        CreateWindowExW(0, type, L"", WS_CHILD | WS_VISIBLE | style, left, top, w, h, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    return control;
  };
  mainLine_ =
      make(L"STATIC", SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS, kMargin, kMargin, width, kLineHeight, 0);
  detailLine_ = make(L"STATIC", SS_LEFTNOWORDWRAP | SS_PATHELLIPSIS, kMargin + kLineHeight + 4,
                     kMargin, width, kLineHeight, 0);
  bar_ = make(PROGRESS_CLASSW, 0, kMargin + 2 * kLineHeight + 12, kMargin, width, 16, 0);
  SendMessageW(bar_, PBM_SETRANGE32, 0, 100);
  cancel_ = make(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, kClientHeight - kMargin - kButtonHeight,
                 (kClientWidth - kButtonWidth) / 2, kButtonWidth, kButtonHeight, IDCANCEL);
}

void ProgressWindow::showTexts() {
  EnterCriticalSection(&lock_);
  // The copy lets the launcher's thread go on storing texts while the controls are being set.
  const Shown shown = shown_;
  LeaveCriticalSection(&lock_);
  SetWindowTextW(window_, shown.title.c_str());
  SetWindowTextW(mainLine_, shown.mainText.c_str());
  SetWindowTextW(detailLine_, shown.detailText.c_str());
  SetWindowTextW(cancel_, shown.cancelText.c_str());
  SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(shown.position), 0);
}

LRESULT ProgressWindow::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // CreateWindowExW has not returned yet, and showTexts() below already needs window_.
      window_ = window;
      createControls(window);
      showTexts();
      return 0;
    case kUpdateMessage:
      showTexts();
      return 0;
    case kReopenMessage:
      // Drops a delayed close that is still pending. The show timer is left running, so a window
      // still hidden appears as planned.
      KillTimer(window, kCloseTimer);
      showTexts();
      return 0;
    case kCloseMessage:
      if (wParam == 0) {
        DestroyWindow(window);
      } else {
        SetTimer(window, kCloseTimer, static_cast<UINT>(wParam), nullptr);
      }
      return 0;
    case WM_TIMER:
      // Window timers repeat until killed, so each is stopped here and set again only while the
      // splash is up.
      KillTimer(window, wParam);
      if (wParam == kShowTimer && splashWindowShown()) {
        SetTimer(window, kShowTimer, kSplashWaitMilliseconds, nullptr);
      } else if (wParam == kShowTimer) {
        ShowWindow(window, SW_SHOWNORMAL);
        SetForegroundWindow(window);
      } else if (wParam == kCloseTimer) {
        DestroyWindow(window);
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) break;
      [[fallthrough]];
    case WM_CLOSE:
      // The user ends the run, as an interrupt does.
      raiseWindowInterrupt();
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tw::sys
