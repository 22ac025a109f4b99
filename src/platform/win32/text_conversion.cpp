// Conversion of 16-bit text to the system's ANSI code page.
#include <vector>

#include "platform/system.h"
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
  int written = WideCharToMultiByte(CP_ACP, 0, wide, length, buffer.data(), needed, nullptr, nullptr);
  if (written <= 0) return String();
  return String(buffer.data(), static_cast<uint32_t>(written));
}

}  // namespace tw::sys
