/*
 * Measures a command line and words the result. requireCommandFits takes the measurement once and
 * uses it both for the decision and for the exception's text, so the numbers a user reads are
 * those that were compared.
 */
#include "process/command_limit.h"

#include "base/exceptions.h"
#include "base/numbers.h"

namespace tw {

String commandSizeText(const sys::CommandLineSize& size) {
  const String length = decimal(static_cast<int64_t>(size.length));
  const String limit = decimal(static_cast<int64_t>(size.limit));
  switch (size.measure) {
    case sys::CommandLineSize::kCommandLine:
      return "it has " + length + " characters, and the system takes at most " + limit + ".";
    case sys::CommandLineSize::kOneArgument:
      return "one of its arguments has " + length + " bytes, and the system takes at most " +
             limit + " in one argument.";
    // Leaves the switch for the return below it, which thereby also gives a text for a measure
    // that has no case here.
    case sys::CommandLineSize::kWithEnvironment:
      break;
  }
  return "with the environment it takes " + length + " bytes, and the system takes at most " +
         limit + ".";
}

String commandTooLongText(const String& subject, const sys::CommandLineSize& size) {
  return subject + " is too long to start: " + commandSizeText(size);
}

void requireCommandFits(const String& command, const String& subject) {
  const sys::CommandLineSize size = sys::measureCommandLine(command);
  if (!size.fits()) throw LauncherException(commandTooLongText(subject, size));
}

}  // namespace tw
