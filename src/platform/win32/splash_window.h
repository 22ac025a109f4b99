// The splash of a windowed launcher (platform/desktop.h): a window without
// a frame, centred on the screen, that draws a splash bitmap with GDI. It
// lives on a thread of its own, which also watches for the first visible
// top-level window of a process this one started and then takes the splash
// away, as it does after the timeout.
#ifndef TW_PLATFORM_WIN32_SPLASH_WINDOW_H_
#define TW_PLATFORM_WIN32_SPLASH_WINDOW_H_

#include <cstdint>

#include "base/string.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

class SplashWindow {
 public:
  SplashWindow() = default;
  ~SplashWindow() { close(); }
  SplashWindow(const SplashWindow&) = delete;
  SplashWindow& operator=(const SplashWindow&) = delete;

  // Shows bitmap (a checked splash bitmap) now; a splash shown before goes.
  void show(const String& bitmap, uint32_t timeoutSeconds);
  // Takes the splash away and waits for its thread.
  void close();

 private:
  static DWORD WINAPI threadMain(void* self);
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void paint(HWND window);
  bool childShowsWindow() const;

  String bitmap_;
  uint32_t timeoutSeconds_ = 0;
  DWORD started_ = 0;
  HANDLE thread_ = nullptr;
  HANDLE ready_ = nullptr;
  HWND window_ = nullptr;  // set by the window's thread before ready_
};

// Whether a splash shows now, in any thread: the progress window waits
// while it does.
bool splashWindowShown();

}  // namespace tw::sys

#endif  // TW_PLATFORM_WIN32_SPLASH_WINDOW_H_
