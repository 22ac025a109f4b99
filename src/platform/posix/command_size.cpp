// The POSIX backend's measure of a command line against the kernel's limits
// on the arguments and environment of a new program.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/command_line.h"
#include "platform/system.h"

extern char** environ;

namespace tw::sys {

namespace {

// One argument with its zero fills at most 32 pages of 4 KiB
// (MAX_ARG_STRLEN), whatever the stack limit.
constexpr uint64_t kMaxArgumentBytes = 32 * 4096 - 1;
// The kernel takes at most three quarters of its 8 MiB stack limit for
// the arguments, however large ARG_MAX is said to be.
constexpr uint64_t kMaxArgumentSpace = 6 * 1024 * 1024;
// Room for the program's resolved path, which the kernel copies too.
constexpr uint64_t kProgramPathRoom = 4096;

uint64_t argumentSpace() {
  const long reported = sysconf(_SC_ARG_MAX);
  const uint64_t space = reported > 0 ? static_cast<uint64_t>(reported) : 128 * 1024;
  return std::min(space, kMaxArgumentSpace) - kProgramPathRoom;
}

}  // namespace

CommandLineSize measureCommandLine(const String& commandLine) {
  uint32_t start = 0;
  while (start < commandLine.length() && (commandLine[start] == ' ' || commandLine[start] == '\t'))
    ++start;
  StringList arguments;
  splitCommandLine(commandLine.substr(start), arguments);
  CommandLineSize size;
  uint64_t longest = 0;
  uint64_t total = 0;
  for (int32_t i = 0; i < arguments.count(); ++i) {
    const uint64_t length = arguments.at(i).length();
    longest = std::max(longest, length);
    total += length + 1 + sizeof(char*);
  }
  if (longest > kMaxArgumentBytes) {
    size.measure = CommandLineSize::kOneArgument;
    size.length = longest;
    size.limit = kMaxArgumentBytes;
    return size;
  }
  for (char** variable = environ; variable && *variable; ++variable) {
    total += std::strlen(*variable) + 1 + sizeof(char*);
  }
  size.measure = CommandLineSize::kWithEnvironment;
  size.length = total;
  size.limit = argumentSpace();
  return size;
}

}  // namespace tw::sys
