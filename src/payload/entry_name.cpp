#include "payload/entry_name.h"

#include "payload/file_layout.h"

namespace tw {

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
  }
  return nullptr;
}

}  // namespace tw
