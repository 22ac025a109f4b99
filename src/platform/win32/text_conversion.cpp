// Conversion between 16-bit text, the system's ANSI code page and the
// launcher's own strings.
#include <vector>

#include "platform/system.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

String toAnsiCodePage(const std::u16string& text) {
  if (text.empty()) return String();
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are 16-bit");
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return String();
  std::vector<char> buffer(static_cast<size_t>(needed));
  int written =
      WideCharToMultiByte(CP_ACP, 0, wide, length, buffer.data(), needed, nullptr, nullptr);
  if (written <= 0) return String();
  return String(buffer.data(), static_cast<uint32_t>(written));
}

bool fromAnsiCodePage(const String& text, std::u16string& wide) {
  if (text.empty()) {
    wide.clear();
    return true;
  }
  const int length = static_cast<int>(text.length());
  const int needed =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.cStr(), length, nullptr, 0);
  if (needed <= 0) return false;
  std::u16string out(static_cast<size_t>(needed), u'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.cStr(), length,
                          reinterpret_cast<wchar_t*>(out.data()), needed) != needed) {
    return false;
  }
  wide = std::move(out);
  return true;
}

String textFromUtf16(const std::u16string& text) {
  return fromWide(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::u16string utf16FromText(const String& text) {
  const std::wstring wide = toWide(text);
  return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

String textFromFile(const String& bytes) { return fromCodePage(bytes, CP_ACP); }

String textFromFile(const String& piece, bool fileIsUtf8) {
  // A piece that is valid UTF-8 by itself is still in the ANSI code page
  // when its file is not: only ASCII reads the same in both.
  return fileIsUtf8 ? piece : fromCodePage(piece, CP_ACP, false);
}

}  // namespace tw::sys
