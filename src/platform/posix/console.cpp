// Console output and input of the POSIX backend: the bytes as they are,
// through the C runtime.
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

}  // namespace tw::sys
