// The message box of a windowed launcher that offers a download address
// (platform/desktop.h): MessageBox cannot label its buttons, so this is a
// small window of its own with the icon, the text, a button that opens the
// address with the shell and an OK button. It is modal on the calling
// thread as a message box is.
#ifndef TW_PLATFORM_WIN32_MESSAGE_WINDOW_H_
#define TW_PLATFORM_WIN32_MESSAGE_WINDOW_H_

#include <string>

namespace tw::sys {

struct DownloadBoxText {
  std::wstring title;
  std::wstring text;
  std::wstring downloadLabel;
  std::wstring address;
  bool error = false;
};

// Shows the box and returns when the user closes it (OK, Escape, the close
// button, or the download button after it opened the address).
void showDownloadBox(const DownloadBoxText& box);

}  // namespace tw::sys

#endif  // TW_PLATFORM_WIN32_MESSAGE_WINDOW_H_
