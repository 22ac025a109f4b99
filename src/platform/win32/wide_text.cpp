#include "platform/win32/wide_text.h"

#include <vector>

#include "base/utf8.h"
#include "platform/system.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are 16-bit");

bool useWideApi() {
  // The platform family cannot change while the process runs.
  static const bool wide = !isWindows9xFamily();
  return wide;
}

std::wstring toWide(const String& text) {
  std::u16string wide;
  if (useWideApi() && isValidUtf8(text.str())) {
    wide = utf16FromUtf8(text.str());
  } else if (!fromAnsiCodePage(text, wide)) {
    wide.clear();
  }
  return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

String fromWide(const wchar_t* text, size_t length, bool* lossless) {
  const std::u16string wide(reinterpret_cast<const char16_t*>(text), length);
  std::string utf8 = utf8FromUtf16(wide, lossless);
  if (!useWideApi()) return toAnsiCodePage(wide);
  return String(utf8);
}

String fromWide(const std::wstring& text, bool* lossless) {
  return fromWide(text.data(), text.size(), lossless);
}

String fromCodePage(const String& bytes, UINT codePage, bool keepUtf8) {
  if (!useWideApi() || (keepUtf8 && isValidUtf8(bytes.str()))) return bytes;
  const int length = static_cast<int>(bytes.length());
  const int needed = MultiByteToWideChar(codePage, 0, bytes.cStr(), length, nullptr, 0);
  if (needed <= 0) return bytes;
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  if (MultiByteToWideChar(codePage, 0, bytes.cStr(), length, wide.data(), needed) != needed) {
    return bytes;
  }
  return fromWide(wide);
}

String toCodePage(const String& text, UINT codePage, bool* exact) {
  if (!useWideApi() || text.empty() || !isValidUtf8(text.str())) return text;
  const std::wstring wide = toWide(text);
  const int length = static_cast<int>(wide.size());
  // UTF-7 and UTF-8 take neither the flag nor the question.
  const bool asks = codePage != CP_UTF8 && codePage != CP_UTF7;
  BOOL defaulted = FALSE;
  const int needed = WideCharToMultiByte(codePage, asks ? WC_NO_BEST_FIT_CHARS : 0, wide.data(),
                                         length, nullptr, 0, nullptr, asks ? &defaulted : nullptr);
  if (needed <= 0) return text;
  std::string out(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(codePage, asks ? WC_NO_BEST_FIT_CHARS : 0, wide.data(), length, out.data(),
                      needed, nullptr, asks ? &defaulted : nullptr);
  if (defaulted && exact) *exact = false;
  return String(out);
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

BOOL moveFileReplacing(const String& source, const String& destination) {
  return useWideApi() ? MoveFileExW(toWide(source).c_str(), toWide(destination).c_str(),
                                    MOVEFILE_REPLACE_EXISTING)
                      : MoveFileExA(source.cStr(), destination.cStr(), MOVEFILE_REPLACE_EXISTING);
}

BOOL moveFileTo(const String& source, const String& destination) {
  return useWideApi() ? MoveFileW(toWide(source).c_str(), toWide(destination).c_str())
                      : MoveFileA(source.cStr(), destination.cStr());
}

}  // namespace tw::sys
