// Console and append-only file output through the C runtime, the same on
// both platforms (text mode: "\n" becomes CR LF on Windows).
#include <cstdio>

#include "platform/system.h"

namespace tw::sys {

void consoleWrite(const char* text, uint32_t length) { std::fwrite(text, 1, length, stdout); }

void consoleWrite(const char* text) { std::fputs(text, stdout); }

void consoleFlush() { std::fflush(stdout); }

int consoleReadByte() { return std::getchar(); }

bool appendToFile(const String& path, const char* text, uint32_t length) {
  std::FILE* file = std::fopen(path.cStr(), "a");
  if (!file) return false;
  bool written = std::fwrite(text, 1, length, file) == length;
  written = std::fflush(file) == 0 && written;
  return std::fclose(file) == 0 && written;
}

}  // namespace tw::sys
