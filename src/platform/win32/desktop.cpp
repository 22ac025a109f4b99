// The desktop of the Win32 backend: message boxes and the folder dialog of
// a windowed launcher, and the subsystem the running program was built for.
// The progress window, the splash and the message box with a download
// button are in progress_window.cpp, splash_window.cpp and
// message_window.cpp.
#include "platform/desktop.h"

#include <string>

#include "platform/system.h"
#include "platform/win32/message_window.h"
#include "platform/win32/progress_window.h"
#include "platform/win32/splash_window.h"
#include "platform/win32/windows_api.h"
// After windows.h, which the shell header needs.
#include <shlobj.h>

namespace tw::sys {

namespace {

class SystemDesktop : public Desktop {
 public:
  void showMessageBox(const MessageBoxText& box) override {
    if (!box.downloadAddress.empty()) {
      DownloadBoxText download;
      download.title = wideText(box.title);
      download.text = wideText(box.text);
      download.downloadLabel = wideText(kDownloadButtonText);
      download.address = wideText(box.downloadAddress);
      download.error = box.error;
      showDownloadBox(download);
      return;
    }
    const UINT style =
        MB_OK | MB_SETFOREGROUND | MB_TASKMODAL | (box.error ? MB_ICONERROR : MB_ICONINFORMATION);
    MessageBoxW(nullptr, wideText(box.text).c_str(), wideText(box.title).c_str(), style);
  }

  void openProgressWindow(const String& title, const String& cancelText,
                          uint32_t delayMilliseconds) override {
    progress_.open(wideText(title), wideText(cancelText), delayMilliseconds);
  }
  void updateProgressWindow(const String& mainText, const String& detailText,
                            int32_t position) override {
    progress_.update(wideText(mainText), wideText(detailText), position);
  }
  void closeProgressWindow(uint32_t delayMilliseconds) override {
    progress_.close(delayMilliseconds);
  }
  bool progressWindowOpen() const override { return progress_.isOpen(); }

  String chooseFolder(const String& prompt) override {
    const std::wstring title = wideText(prompt);
    BROWSEINFOW info = {};
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return String();
    wchar_t path[MAX_PATH] = {};
    const bool found = SHGetPathFromIDListW(chosen, path);
    ILFree(chosen);
    if (!found) return String();
    return textFromUtf16(std::u16string(reinterpret_cast<const char16_t*>(path)));
  }

  void showSplash(const String& bitmap, uint32_t timeoutSeconds) override {
    splash_.show(bitmap, timeoutSeconds);
  }
  void closeSplash() override { splash_.close(); }

 private:
  ProgressWindow progress_;
  SplashWindow splash_;
};

}  // namespace

// A launcher text as the wide functions take it; a text that is valid
// neither in UTF-8 nor in the ANSI code page is shown byte by byte rather
// than not at all.
std::wstring wideText(const String& text) {
  std::u16string wide = utf16FromText(text);
  if (wide.empty()) {
    for (uint32_t i = 0; i < text.length(); ++i) {
      wide.push_back(static_cast<unsigned char>(text[i]));
    }
  }
  return std::wstring(wide.begin(), wide.end());
}

Desktop& systemDesktop() {
  static SystemDesktop desktop;
  return desktop;
}

}  // namespace tw::sys
