// Java's argument files: when a Java command is longer than the system
// takes, the JVM's options go into a file that the JVM reads itself (java
// @file, Java 9 and later), written by the quoting rules Java documents
// for such files, and the command keeps the program, @file and the rest.
#ifndef TW_LAUNCH_ARGUMENT_FILE_H_
#define TW_LAUNCH_ARGUMENT_FILE_H_

#include <cstddef>
#include <vector>

#include "base/string.h"
#include "core/run_context.h"
#include "platform/command_line.h"

namespace tw {

// The first Java release whose launcher reads argument files.
inline constexpr int32_t kFirstArgumentFileRelease = 9;

// Appends argument as one line of an argument file: between double quotes,
// in which a backslash escapes the next character, so each backslash and
// double quote gets one, and a line break (which would end the quoted
// string) is written as \n or \r, which the JVM turns back into LF or CR;
// blanks, tabs, '#', '\'' and '@' stand as they are.
void appendArgumentFileLine(String& text, const String& argument);

// Where the JVM's options end among the arguments of a Java command
// (program first): at the main class (the first argument that is not an
// option or the value of one, such as -cp's), at -jar, -m or --module, at
// an argument file of the command's own (@...), which an argument file
// cannot name, and at --disable-@files. The index of the first argument
// that stays on the command line; 1 when no option may move.
size_t endOfJvmOptions(const std::vector<sys::ArgumentSpan>& arguments);

// The command to start for the JVM at home: command itself when the system
// takes it (sys::measureCommandLine). Otherwise, for a JVM known to be of
// Java 9 or later (launch/java_version.h), the arguments before
// endOfJvmOptions go into an argument file, private to the user, in a new
// directory of the temporary area (removed with it), and the command becomes
// the program, "@" and the file, and the rest of the command as written.
// Throws LauncherException saying the Java command is too long and how
// long (process/command_limit.h) when the JVM reads no argument files or
// its release is unknown, and when no option can move or the shorter
// command is still too long (nothing is written then); TempAreaException
// when the file cannot be written whole, which is then removed, so that
// nothing starts with a part of it.
String commandWithinSystemLimit(RunContext& context, const String& home, const String& command);

}  // namespace tw

#endif  // TW_LAUNCH_ARGUMENT_FILE_H_
