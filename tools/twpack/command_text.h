// Texts that twpack app writes into a launch script's COMMAND: one program
// argument quoted so that the Windows command-line rules (which the Linux
// launcher follows too) give it back unchanged, and that argument as
// template text that no expansion pass of the launch script changes.
#ifndef TW_TOOLS_TWPACK_COMMAND_TEXT_H_
#define TW_TOOLS_TWPACK_COMMAND_TEXT_H_

#include "base/string.h"

namespace twpack {

// argument as it is when it needs no quoting; otherwise between double
// quotes as sys::quoteArgument writes it.
tw::String quotedArgument(const tw::String& argument);

// text as it stands in a COMMAND template so that the command holds it as
// written: as it is when it holds no %, @ or #, otherwise inside a LITERAL
// call, whose string argument doubles every double quote.
tw::String templateText(const tw::String& text);

// A string argument of a launch-script function: text between double
// quotes, each double quote inside doubled.
tw::String functionArgument(const tw::String& text);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_COMMAND_TEXT_H_
