// Splitting a Windows-style command line into its arguments.
#ifndef TW_PLATFORM_COMMAND_LINE_H_
#define TW_PLATFORM_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "base/string.h"
#include "base/string_list.h"

namespace tw::sys {

// Appends the arguments of a command line by the rules CommandLineToArgvW
// follows. The program name ends at the next quote when it starts with one,
// otherwise at the first space or tab, and knows no escapes. In the other
// arguments, 2n backslashes before a quote give n backslashes and the quote
// opens or closes a quoted part, 2n+1 give n backslashes and a literal
// quote, and other backslashes are literal. In a run of quotes every third
// one is a literal quote. An empty line gives no arguments; an unclosed
// quote runs to the end of the line.
void splitCommandLine(const String& line, StringList& arguments);

// One argument of a command line and where it stands in the line: the
// text from begin up to end (not included) is what was read for it,
// quotes included.
struct ArgumentSpan {
  String text;
  uint32_t begin;
  uint32_t end;
};

// splitCommandLine with the place of each argument in line.
void splitCommandLine(const String& line, std::vector<ArgumentSpan>& arguments);

// The same rules on 16-bit text (GetCommandLineW): the arguments are found
// before any conversion to the ANSI code page, which could turn other
// characters into quotes or backslashes.
void splitCommandLine(const std::u16string& line, std::vector<std::u16string>& arguments);

// The argument between double quotes, written so that splitCommandLine (and
// CommandLineToArgvW and the Microsoft C runtime) read it back unchanged in
// any place but the program name's: each double quote gets a backslash, and
// backslashes are doubled where they stand before a double quote or before
// the closing quote; other backslashes stay single.
String quoteArgument(const String& argument);

}  // namespace tw::sys

#endif  // TW_PLATFORM_COMMAND_LINE_H_
