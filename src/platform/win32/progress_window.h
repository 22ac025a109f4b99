// The progress window of a windowed launcher (platform/desktop.h): a small
// window with the title, a main and a detail line, a progress bar and a
// Cancel button. It lives on a thread of its own, so that it stays drawn
// and can be closed while the launcher's thread waits for a child; the
// launcher's thread only hands it new texts.
#ifndef TW_PLATFORM_WIN32_PROGRESS_WINDOW_H_
#define TW_PLATFORM_WIN32_PROGRESS_WINDOW_H_

#include <cstdint>
#include <string>

#include "base/string.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

// A text of the launcher (ANSI code page) as the wide text windows take.
std::wstring wideText(const String& text);

class ProgressWindow {
 public:
  ProgressWindow();
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Makes the window, hidden, and shows it after delayMilliseconds unless
  // it is closed before. An open window takes the new title and stays.
  void open(const std::wstring& title, const std::wstring& cancelText, uint32_t delayMilliseconds);
  // New texts and bar position (0 ... 100).
  void update(const std::wstring& mainText, const std::wstring& detailText, int32_t position);
  // Closes the window after delayMilliseconds (0: now).
  void close(uint32_t delayMilliseconds);
  bool isOpen() const { return open_; }

 private:
  struct Shown {
    std::wstring title;
    std::wstring cancelText;
    std::wstring mainText;
    std::wstring detailText;
    int32_t position = 0;
  };

  static DWORD WINAPI threadMain(void* self);
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void createControls(HWND window);
  void showTexts();
  void endThread();

  // Written by the launcher's thread under lock_, read by the window's.
  CRITICAL_SECTION lock_;
  Shown shown_;
  uint32_t showDelay_ = 0;

  HANDLE thread_ = nullptr;
  HANDLE ready_ = nullptr;
  HWND window_ = nullptr;  // set by the window's thread before ready_
  HWND mainLine_ = nullptr;
  HWND detailLine_ = nullptr;
  HWND bar_ = nullptr;
  HWND cancel_ = nullptr;
  bool open_ = false;
};

}  // namespace tw::sys

#endif  // TW_PLATFORM_WIN32_PROGRESS_WINDOW_H_
