// Process, console, environment and file basics of the POSIX backend.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/faults.h"
#include "platform/posix/errors.h"
#include "platform/system.h"

namespace tw::sys {

namespace {

// The arguments the C runtime handed to main, kept for the process as the
// Windows command line is.
StringList& processArguments() {
  // Built on the first call, so a reader that runs before initProcess gets an empty list.
  static StringList arguments;
  return arguments;
}

}  // namespace

void initProcess(int argc, char** argv) {
  StringList& arguments = processArguments();
  // A second call replaces the arguments instead of adding to them.
  arguments.clear();
  for (int i = 0; i < argc; ++i) arguments.append(String(argv[i]));
}

ModuleHandle ownModule() { return nullptr; }

String moduleFileName() {
  // The link's target can be longer than any first guess: grow until it fits.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return String();
    // readlink cuts a long target without an error and adds no terminator, so a full buffer may
    // hold only a part. With 256 bytes a length of 255 is accepted, while 256 leads to another try
    // with 512.
    if (static_cast<size_t>(length) < buffer.size()) {
      return String(std::string(buffer.data(), static_cast<size_t>(length)));
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool isWindows9xFamily() { return false; }

Result systemArguments(StringList& arguments) {
  const StringList& given = processArguments();
  // Appends to what the caller's list already holds.
  for (int32_t i = 0; i < given.count(); ++i) arguments.append(given.at(i));
  return Result();
}

String rawCommandLine() {
  const StringList& given = processArguments();
  String line;
  // Joins with single spaces and adds no quotes: the arguments "a b" and "c" give "a b c".
  // systemArguments keeps the boundaries.
  for (int32_t i = 0; i < given.count(); ++i) {
    if (i > 0) line.append(' ');
    line.append(given.at(i));
  }
  return line;
}

void sleepMilliseconds(uint32_t milliseconds) {
  if (faults::sleepSkipped(milliseconds)) return;
  // The nanoseconds must stay below one second, hence the split: 2500 ms becomes 2 s and 500000000
  // ns.
  timespec delay{static_cast<time_t>(milliseconds / 1000),
                 static_cast<long>(milliseconds % 1000) * 1000000L};
  // An interrupted nanosleep writes the time left into delay, so the next round sleeps only the
  // rest.
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

bool getEnvironment(const char* name, String& value) {
  const char* found = std::getenv(name);
  // An unset variable leaves value untouched; one set to empty text counts as found.
  if (!found) return false;
  value = found;
  return true;
}

Result setEnvironment(const char* name, const String& value) {
  return setenv(name, value.cStr(), 1) == 0 ? Result() : errnoFailure();
}

Result removeEnvironment(const char* name) {
  return unsetenv(name) == 0 ? Result() : errnoFailure();
}

Result systemErrorText(uint32_t code, String& text) {
  int number = errorToErrno(code);
  // Zero is a valid number for kErrorSuccess alone; another code that maps to it fails here, or it
  // would be described with the text for success.
  if (number == 0 && code != kErrorSuccess) return Result::failure(kErrorInvalidParameter);
  text = std::strerror(number);
  text.append(".\n");
  return Result();
}

}  // namespace tw::sys
