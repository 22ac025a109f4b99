#include "platform/single_instance.h"

namespace tw::sys {

bool isValidInstanceName(const String& name) {
  if (name.empty() || name.length() > 200) return false;
  for (uint32_t i = 0; i < name.length(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '\\' || c < 0x20) return false;
  }
  return true;
}

}  // namespace tw::sys
