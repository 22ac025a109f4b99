// What a windowed launcher shows on the desktop instead of console text:
// message boxes, the progress window and the folder dialog. Desktop is an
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
};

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
};

// The backend's desktop, one per process.
Desktop& systemDesktop();

}  // namespace tw::sys

#endif  // TW_PLATFORM_DESKTOP_H_
