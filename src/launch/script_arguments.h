// The argument list of a launch-script function call: "(", string
// arguments separated by commas, ")". Blanks, tabs, CR and LF may stand
// before every token. A string argument is a quoted string in which two
// double quotes stand for one.
#ifndef TW_LAUNCH_SCRIPT_ARGUMENTS_H_
#define TW_LAUNCH_SCRIPT_ARGUMENTS_H_

#include <cstdint>

#include "base/string.h"
#include "base/string_list.h"

namespace tw {

struct ParsedArguments {
  StringList arguments;
  uint32_t end = 0;  // just after the closing parenthesis
  // A syntax error ("Expected left parenthesis.", "Expected string arg.",
  // "Expected right parenthesis.") and the position just after the last
  // token that was accepted; null when the list was read.
  const char* error = nullptr;
  uint32_t errorPosition = 0;
};

// Reads the list that begins at position of text. An unterminated string
// argument throws LauncherException "Expected double quote to end argument
// near N".
ParsedArguments parseArguments(const String& text, uint32_t position);

}  // namespace tw

#endif  // TW_LAUNCH_SCRIPT_ARGUMENTS_H_
