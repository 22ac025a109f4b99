// The one hook pointer of the shipped programs; see faults.h.
#include "platform/faults.h"

namespace tw::sys::faults {

Hooks* installedHooks = nullptr;

}  // namespace tw::sys::faults
