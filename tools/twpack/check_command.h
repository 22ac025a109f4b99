// "twpack check": reports what in a launcher file, or in the files of a
// payload named with their types, will fail or surprise at run time.
#ifndef TW_TOOLS_TWPACK_CHECK_COMMAND_H_
#define TW_TOOLS_TWPACK_CHECK_COMMAND_H_

#include <vector>

#include "base/string_list.h"
#include "payload/payload_writer.h"

namespace twpack {

extern const char kCheckHelp[];

// args are the arguments after "check". Returns the exit value: 0 when
// nothing is wrong, 1 on errors (warnings alone give 0); throws
// CommandError.
int runCheck(const tw::StringList& args);

// The check of the files that twpack build or twpack app is about to pack:
// prints every finding on standard error and throws CommandError (bad
// input) when one is an error.
void checkBeforePacking(const std::vector<tw::PackedFile>& files);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_CHECK_COMMAND_H_
