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

// A failure of the temporary area itself (its base directory, a name in
// it, a file the run must write there). It ends the search for a JVM as it
// stands rather than being reported as a JVM that could not be found.
class TempAreaException : public LauncherException {
 public:
  explicit TempAreaException(const String& message) : LauncherException(message) {}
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

// The run was interrupted from outside (a signal, a console event). It is
// not a LauncherException: nothing on its way may take it for a failure
// of one step and go on; it unwinds the run to the entry point, which
// exits with the status it carries.
class RunInterrupted : public std::exception {
 public:
  explicit RunInterrupted(uint32_t exitStatus) : exitStatus_(exitStatus) {}

  const char* what() const noexcept override { return "The run was interrupted."; }
  uint32_t exitStatus() const { return exitStatus_; }

 private:
  uint32_t exitStatus_;
};

}  // namespace tw

#endif  // TW_BASE_EXCEPTIONS_H_
