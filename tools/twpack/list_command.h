// "twpack list": prints the file index of a launcher file.
#ifndef TW_TOOLS_TWPACK_LIST_COMMAND_H_
#define TW_TOOLS_TWPACK_LIST_COMMAND_H_

#include "base/string_list.h"

namespace twpack {

extern const char kListHelp[];

// args are the arguments after "list". Returns the exit value; throws
// CommandError.
int runList(const tw::StringList& args);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_LIST_COMMAND_H_
