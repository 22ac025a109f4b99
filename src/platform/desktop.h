// What a windowed launcher shows on the desktop instead of console text:
// message boxes, the progress window, the folder dialog and the splash. Desktop is an
// interface so that the shell's windowed launcher can be tested with a fake;
// systemDesktop() is the backend's: real windows on Windows, and on Linux,
// which has no windowed launcher, one that shows nothing.
#ifndef TW_PLATFORM_DESKTOP_H_
#define TW_PLATFORM_DESKTOP_H_

#include <cstdint>

#include "base/string.h"

namespace tw::sys {

// True when the running program is built for the Windows GUI subsystem:
// it has no console, so the children it starts must not get one either.
// Always false on Linux.
bool isWindowedProgram();

// The texts of one message box. Texts are in the ANSI code page, as the
// string table gives them.
struct MessageBoxText {
  String title;
  String text;
  bool error = false;  // the error icon instead of the information icon
  // With an address, the box has a second button that opens it with the
  // shell (the user's browser for a web address) and closes the box.
  String downloadAddress;
};

// The label of the button that opens a message box's download address.
inline constexpr const char* kDownloadButtonText = "&Download Java";

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Shows a modal message box and waits until the user closes it.
  virtual void showMessageBox(const MessageBoxText& box) = 0;

  // The progress window: a small window centred on the screen, with the
  // title, two lines of text, a progress bar and a Cancel button. Opening
  // makes it at once but shows it only after delayMilliseconds, so that a
  // quick run never sees it. Closing it (or pressing Cancel) raises an
  // interrupt (platform/interrupt.h). Opening an open window only changes
  // its title.
  virtual void openProgressWindow(const String& title, const String& cancelText,
                                  uint32_t delayMilliseconds) = 0;
  // New texts and bar position (0 ... 100) of an open window.
  virtual void updateProgressWindow(const String& mainText, const String& detailText,
                                    int32_t position) = 0;
  // Closes the window after delayMilliseconds (0: now).
  virtual void closeProgressWindow(uint32_t delayMilliseconds) = 0;
  virtual bool progressWindowOpen() const = 0;

  // Asks for a folder with the system's folder dialog; empty when the user
  // cancels.
  virtual String chooseFolder(const String& prompt) = 0;

  // Shows the splash at once, centred and without a frame: bitmap is a
  // checked splash bitmap (payload/splash_bitmap.h). It goes by itself when
  // a process this one started shows a visible top-level window, or after
  // timeoutSeconds. While it shows, the progress window stays hidden.
  virtual void showSplash(const String& bitmap, uint32_t timeoutSeconds) = 0;
  // Takes the splash away now, if it shows.
  virtual void closeSplash() = 0;
};

// The backend's desktop, one per process.
Desktop& systemDesktop();

}  // namespace tw::sys

#endif  // TW_PLATFORM_DESKTOP_H_
