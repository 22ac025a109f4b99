// File modes of the Win32 backend: a file is runnable by its name alone.
#include "platform/system.h"

namespace tw::sys {

Result markExecutable(const String& /*path*/) { return Result(); }

}  // namespace tw::sys
