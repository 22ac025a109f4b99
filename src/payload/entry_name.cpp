#include "payload/entry_name.h"

#include "payload/file_layout.h"

namespace tw {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether name, up to its first dot and without the blanks before that dot,
// is one of the words that Windows opens as a device in every directory:
// "nul.txt" and "Com1.jar" are devices as much as NUL and COM1.
bool isDeviceName(const String& name) {
  uint32_t end = name.find('.');
  if (end == String::npos) end = name.length();
  while (end > 0 && name[end - 1] == ' ') --end;
  String base;
  for (uint32_t i = 0; i < end; ++i) base.append(upper(name[i]));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.length() == 4 && (base.substr(0, 3) == "COM" || base.substr(0, 3) == "LPT") &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace

const char* unsafeEntryNameReason(const String& name) {
  if (name.empty()) return "the name is empty";
  if (name == "." || name == "..") return "the name is a directory reference";
  if (name.length() > static_cast<uint32_t>(kMaxEntryNameLength)) {
    return "the name is longer than 32767 bytes";
  }
  for (uint32_t i = 0; i < name.length(); ++i) {
    switch (name[i]) {
      case '/': return "the name contains a slash";
      case '\\': return "the name contains a backslash";
      case ':': return "the name contains a colon";
      case '\n': return "the name contains a line feed";
      case '\0': return "the name contains a zero byte";
      default: break;
    }
    // A carriage return would be lost where an input file line holds the
    // name, and Windows refuses every control character in a file name.
    const unsigned char byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F) return "the name contains a control character";
  }
  // Windows drops a trailing dot or blank, so the file would be written
  // under another entry's name.
  const char last = name[name.length() - 1];
  if (last == '.') return "the name ends in a dot";
  if (last == ' ') return "the name ends in a blank";
  if (isDeviceName(name)) return "the name is reserved for a device on Windows";
  return nullptr;
}

}  // namespace tw
