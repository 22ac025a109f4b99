/*
 * Builds a small top-level window with a labelled download button and runs it until it closes. The
 * text and the label are measured first, the layout follows from them, and then the window, its
 * controls and a message loop are set going on the calling thread. A BoxState on the stack of
 * showDownloadBox links the loop to the window: its address travels through CreateWindowExW into
 * the window's user data, and boxProcedure sets done in it to end the loop.
 */
#include "platform/win32/message_window.h"

#include "platform/win32/windows_api.h"
// After windows.h, which it needs.
#include <shellapi.h>

namespace tw::sys {

namespace {

const wchar_t kClassName[] = L"TarrowindMessage";
// Must differ from IDOK, IDCANCEL and the 0 given to the icon and the text, since boxProcedure
// tells commands apart by this number.
constexpr int kDownloadId = 100;

// Layout, in pixels.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kTextWidth = 360;
constexpr int kButtonHeight = 26;
constexpr int kMinButtonWidth = 88;
constexpr int kButtonPadding = 24;

struct BoxState {
  const DownloadBoxText* box;
  bool done = false;
};

// Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE has stored the state, so state
// can be null and is tested before use. WM_NCCREATE itself goes on to DefWindowProcW, whose result
// lets the creation continue.
LRESULT CALLBACK boxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kDownloadId && state) {
        ShellExecuteW(window, L"open", state->box->address.c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL);
      }
      // Escape arrives as IDCANCEL through IsDialogMessageW, although no control here has that id.
      if (LOWORD(wParam) == kDownloadId || LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(window);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // Ending the loop by a flag instead of PostQuitMessage leaves no WM_QUIT behind for a later
      // loop of this thread.
      if (state) state->done = true;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The size text takes in font, wrapped at width.
SIZE measure(HFONT font, const std::wstring& text, int width, UINT flags) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT area = {0, 0, width, 0};
  // DT_CALCRECT draws nothing and only adjusts area; the screen's device context serves because no
  // window exists yet.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, flags | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {area.right - area.left, area.bottom - area.top};
}

HWND control(HWND parent, const wchar_t* type, const std::wstring& text, DWORD style, int x, int y,
             int width, int height, int id, HFONT font) {
  HWND made = CreateWindowExW(0, type, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width,
                              height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr);
  // Without this the control would draw in the system font, and the sizes measured with font would
  // not fit.
  SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return made;
}

}  // namespace

void showDownloadBox(const DownloadBoxText& box) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = boxProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);  // fails harmlessly when registered before

  auto* font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const SIZE text = measure(font, box.text, kTextWidth, DT_WORDBREAK | DT_NOPREFIX);
  // The label is a single line, so its measured width is not limited by the 1000. A label 100 wide
  // gives a button of 124; one 50 wide gives 74, which is raised to 88.
  const SIZE label = measure(font, box.downloadLabel, 1000, DT_SINGLELINE);
  const int downloadWidth =
      label.cx + kButtonPadding > kMinButtonWidth ? label.cx + kButtonPadding : kMinButtonWidth;
  const int textLeft = kMargin + kIconSize + kMargin;
  const int bodyHeight = text.cy > kIconSize ? text.cy : kIconSize;
  int clientWidth = textLeft + text.cx + kMargin;
  const int buttonsWidth = downloadWidth + kMargin / 2 + kMinButtonWidth;
  // With text 150 wide and a download button of 124, the text needs 56 + 150 + 12 = 218, but the
  // buttons need 218 + 24 = 242, so 242 wins.
  if (clientWidth < buttonsWidth + 2 * kMargin) clientWidth = buttonsWidth + 2 * kMargin;
  const int clientHeight = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT frame = {0, 0, clientWidth, clientHeight};
  // CreateWindowExW takes the outer size, so the caption and border are added to the client size
  // here.
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  BoxState state{&box};
  HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kClassName, box.title.c_str(),
                                style, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                nullptr, nullptr, windowClass.hInstance, &state);
  if (!window) return;
  HWND icon =
      control(window, L"STATIC", L"", SS_ICON, kMargin, kMargin, kIconSize, kIconSize, 0, font);
  SendMessageW(icon, STM_SETICON,
               reinterpret_cast<WPARAM>(LoadIconW(
                   nullptr, reinterpret_cast<LPCWSTR>(box.error ? IDI_ERROR : IDI_INFORMATION))),
               0);
  // SS_NOPREFIX matches the DT_NOPREFIX of the measuring, so an ampersand is shown and counted as
  // itself. Text lower than the icon is centred beside it: a height of 16 starts at 12 + 8 = 20.
  control(window, L"STATIC", box.text, SS_LEFT | SS_NOPREFIX, textLeft,
          kMargin + (bodyHeight - text.cy) / 2, text.cx, text.cy, 0, font);
  const int buttonsTop = clientHeight - kMargin - kButtonHeight;
  const int okLeft = clientWidth - kMargin - kMinButtonWidth;
  control(window, L"BUTTON", box.downloadLabel, BS_PUSHBUTTON | WS_TABSTOP,
          okLeft - kMargin / 2 - downloadWidth, buttonsTop, downloadWidth, kButtonHeight,
          kDownloadId, font);
  HWND ok = control(window, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, okLeft, buttonsTop,
                    kMinButtonWidth, kButtonHeight, IDOK, font);
  // The style lacks WS_VISIBLE, so the window appears only now, with its controls in place.
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  SetFocus(ok);
  MessageBeep(box.error ? MB_ICONERROR : MB_ICONINFORMATION);
  MSG message;
  while (!state.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace tw::sys
