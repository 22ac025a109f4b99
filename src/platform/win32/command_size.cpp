// The Win32 backend's measure of a command line against CreateProcess's
// limit.
#include "platform/system.h"
#include "platform/win32/wide_text.h"

namespace tw::sys {

namespace {

// CreateProcess's limit of 32,767 characters counts the terminating zero.
constexpr uint64_t kMaxCommandLine = 32766;

}  // namespace

CommandLineSize measureCommandLine(const String& commandLine) {
  CommandLineSize size;
  size.measure = CommandLineSize::kCommandLine;
  size.length = useWideApi() ? toWide(commandLine).size() : commandLine.length();
  size.limit = kMaxCommandLine;
  return size;
}

}  // namespace tw::sys
