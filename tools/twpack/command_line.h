// What the twpack commands share: exit values, error output and the
// parsing of numbers and paths.
#ifndef TW_TOOLS_TWPACK_COMMAND_LINE_H_
#define TW_TOOLS_TWPACK_COMMAND_LINE_H_

#include <cstdint>
#include <exception>

#include "base/string.h"

namespace twpack {

enum ExitValue { kExitSuccess = 0, kExitBadInput = 1, kExitUsage = 2 };

// The packer's version: that of the launcher stubs it is built with.
inline constexpr const char* kPackerVersion = "2.52";

// A failure with the exit value it ends the program with.
class CommandError : public std::exception {
 public:
  CommandError(int exitValue, const tw::String& message) : exitValue_(exitValue), message_(message) {}
  int exitValue() const { return exitValue_; }
  const tw::String& message() const { return message_; }
  const char* what() const noexcept override { return message_.cStr(); }

 private:
  int exitValue_;
  tw::String message_;
};

[[noreturn]] void usageError(const tw::String& message);
[[noreturn]] void inputError(const tw::String& message);

// "twpack: <message>" on standard error.
void printError(const tw::String& message);

// Whole decimal numbers only: no blanks, no trailing text, within range.
bool parseInt32(const tw::String& text, int32_t& value);
bool parseUInt32(const tw::String& text, uint32_t& value);

// The last component of a path, after its last slash or backslash.
tw::String baseName(const tw::String& path);
// A path from a file that names it: absolute paths stay, relative ones are
// taken from the naming file's directory.
tw::String pathBeside(const tw::String& namingFile, const tw::String& path);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_COMMAND_LINE_H_
