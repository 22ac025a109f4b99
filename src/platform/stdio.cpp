// Console output through the C runtime (text mode: "\n" becomes CR LF on
// Windows), and appending to a file through File, the same on both
// platforms.
#include <cstdio>

#include "platform/system.h"

namespace tw::sys {

void consoleWrite(const char* text, uint32_t length) { std::fwrite(text, 1, length, stdout); }

void consoleWrite(const char* text) { std::fputs(text, stdout); }

void consoleFlush() { std::fflush(stdout); }

void consoleWriteError(const char* text, uint32_t length) {
  std::fflush(stdout);
  std::fwrite(text, 1, length, stderr);
  std::fflush(stderr);
}

int consoleReadByte() { return std::getchar(); }

Result appendToFile(const String& path, const char* text, uint32_t length) {
  File file;
  Result result = file.openForAppending(path, File::kText);
  if (!result.ok()) return result;
  result = file.write(text, length);
  Result closed = file.close();
  return result.ok() ? closed : result;
}

}  // namespace tw::sys
