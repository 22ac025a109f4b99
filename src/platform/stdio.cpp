// Appending to a file through File, the same on both platforms. The
// console is in each backend's console.cpp.
#include "platform/system.h"

namespace tw::sys {

Result appendToFile(const String& path, const char* text, uint32_t length) {
  File file;
  Result result = file.openForAppending(path, File::kText);
  if (!result.ok()) return result;
  result = file.write(text, length);
  Result closed = file.close();
  return result.ok() ? closed : result;
}

}  // namespace tw::sys
