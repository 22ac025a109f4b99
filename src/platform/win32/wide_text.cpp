#include "platform/win32/wide_text.h"

#include <vector>

#include "base/utf8.h"
#include "platform/system.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are 16-bit");

// The text in the ANSI code page when each of its characters has a place
// there of its own; false when one would become a default character.
bool exactlyInAnsiCodePage(const wchar_t* text, int length, String& ansi) {
  BOOL defaulted = FALSE;
  const int needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0,
                                         nullptr, &defaulted);
  if (needed <= 0 || defaulted) return false;
  std::vector<char> buffer(static_cast<size_t>(needed));
  if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, length, buffer.data(), needed,
                          nullptr, &defaulted) != needed ||
      defaulted) {
    return false;
  }
  ansi = String(buffer.data(), static_cast<uint32_t>(needed));
  return true;
}

}  // namespace

bool useWideApi() {
  // The platform family cannot change while the process runs.
  static const bool wide = !isWindows9xFamily();
  return wide;
}

std::wstring toWide(const String& text) {
  std::u16string wide;
  if (isValidUtf8(text.str())) {
    wide = utf16FromUtf8(text.str());
  } else if (!fromAnsiCodePage(text, wide)) {
    wide.clear();
  }
  return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

String fromWide(const wchar_t* text, size_t length, bool* lossless) {
  const std::u16string wide(reinterpret_cast<const char16_t*>(text), length);
  std::string utf8 = utf8FromUtf16(wide, lossless);
  String ansi;
  if (exactlyInAnsiCodePage(text, static_cast<int>(length), ansi)) return ansi;
  return String(utf8);
}

String fromWide(const std::wstring& text, bool* lossless) {
  return fromWide(text.data(), text.size(), lossless);
}

HANDLE createFileAt(const String& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (!useWideApi()) {
    return CreateFileA(path.cStr(), access, share, nullptr, disposition, flags, nullptr);
  }
  return CreateFileW(toWide(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

DWORD attributesOf(const String& path) {
  return useWideApi() ? GetFileAttributesW(toWide(path).c_str()) : GetFileAttributesA(path.cStr());
}

BOOL setAttributesOf(const String& path, DWORD attributes) {
  return useWideApi() ? SetFileAttributesW(toWide(path).c_str(), attributes)
                      : SetFileAttributesA(path.cStr(), attributes);
}

BOOL deleteFileAt(const String& path) {
  return useWideApi() ? DeleteFileW(toWide(path).c_str()) : DeleteFileA(path.cStr());
}

BOOL removeDirectoryAt(const String& path) {
  return useWideApi() ? RemoveDirectoryW(toWide(path).c_str()) : RemoveDirectoryA(path.cStr());
}

BOOL createDirectoryAt(const String& path) {
  return useWideApi() ? CreateDirectoryW(toWide(path).c_str(), nullptr)
                      : CreateDirectoryA(path.cStr(), nullptr);
}

BOOL copyFileTo(const String& source, const String& destination) {
  return useWideApi() ? CopyFileW(toWide(source).c_str(), toWide(destination).c_str(), FALSE)
                      : CopyFileA(source.cStr(), destination.cStr(), FALSE);
}

}  // namespace tw::sys
