// "twpack build": writes a launcher file from a stub and a list of files.
#ifndef TW_TOOLS_TWPACK_BUILD_COMMAND_H_
#define TW_TOOLS_TWPACK_BUILD_COMMAND_H_

#include "base/string_list.h"

namespace twpack {

extern const char kBuildHelp[];

// args are the arguments after "build". Returns the exit value; throws
// CommandError.
int runBuild(const tw::StringList& args);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_BUILD_COMMAND_H_
