// File modes of the Win32 backend: a file is runnable by its name alone.
#include "platform/system.h"

namespace tw::sys {

bool markExecutable(const String& /*path*/) { return true; }

}  // namespace tw::sys
