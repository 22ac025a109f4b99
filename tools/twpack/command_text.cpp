#include "command_text.h"

#include "platform/command_line.h"

namespace twpack {

tw::String quotedArgument(const tw::String& argument) {
  if (!argument.empty() && argument.findFirstOf(" \t\n\v\"") == tw::String::npos) return argument;
  return tw::sys::quoteArgument(argument);
}

tw::String functionArgument(const tw::String& text) {
  tw::String argument("\"");
  for (uint32_t i = 0; i < text.length(); ++i) {
    if (text[i] == '"') argument.append('"');
    argument.append(text[i]);
  }
  return argument.append('"');
}

tw::String templateText(const tw::String& text) {
  if (text.findFirstOf("%@#") == tw::String::npos) return text;
  return "%LITERAL%(" + functionArgument(text) + ")";
}

}  // namespace twpack
