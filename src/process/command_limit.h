// The check of a command line against the system's limit before a child
// starts, and the text that says a command is too long and how long it is.
#ifndef TW_PROCESS_COMMAND_LIMIT_H_
#define TW_PROCESS_COMMAND_LIMIT_H_

#include "base/string.h"
#include "platform/system.h"

namespace tw {

// What was measured against which limit, in characters on Windows and in
// bytes on Linux, as a sentence: "it has 40000 characters, and the system
// takes at most 32766."
String commandSizeText(const sys::CommandLineSize& size);

// subject (such as "The Java command") + " is too long to start: " +
// commandSizeText.
String commandTooLongText(const String& subject, const sys::CommandLineSize& size);

// Throws LauncherException with commandTooLongText when the system cannot
// take command (sys::measureCommandLine).
void requireCommandFits(const String& command, const String& subject);

}  // namespace tw

#endif  // TW_PROCESS_COMMAND_LIMIT_H_
