// "twpack app": a whole launcher file from a jar, its class path archives
// and a few options, with no tag file written by hand.
#ifndef TW_TOOLS_TWPACK_APP_COMMAND_H_
#define TW_TOOLS_TWPACK_APP_COMMAND_H_

#include "base/string_list.h"

namespace twpack {

extern const char kAppHelp[];

// args are the arguments after "app". Returns the exit value; throws
// CommandError.
int runApp(const tw::StringList& args);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_APP_COMMAND_H_
