// The exceptions that carry reportable failures. RangeException and
// LengthException, the String misuse exceptions, live in base/string.h.
// Each derives from std::exception, so that anything that reports a
// std::exception (a test runner among them) shows its text.
#ifndef TW_BASE_EXCEPTIONS_H_
#define TW_BASE_EXCEPTIONS_H_

#include <cstdint>
#include <exception>

#include "base/string.h"

namespace tw {

// A failure that ends the current operation; the message is complete text
// for the user.
class LauncherException : public std::exception {
 public:
  explicit LauncherException(const String& message) : message_(message) {}

  const String& message() const { return message_; }
  const char* what() const noexcept override { return message_.cStr(); }

 private:
  String message_;
};

// An error found while executing the instructions, with the 1-based number
// of the instruction line.
class InstructionsException : public std::exception {
 public:
  InstructionsException(const String& message, int32_t line) : message_(message), line_(line) {}

  const String& message() const { return message_; }
  const char* what() const noexcept override { return message_.cStr(); }
  int32_t line() const { return line_; }

 private:
  String message_;
  int32_t line_;
};

}  // namespace tw

#endif  // TW_BASE_EXCEPTIONS_H_
