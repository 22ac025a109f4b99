#include "core/interruption.h"

#include "base/exceptions.h"
#include "platform/interrupt.h"

namespace tw {

void throwIfInterrupted() {
  if (sys::interruptPending()) throw RunInterrupted(sys::interruptExitStatus());
}

}  // namespace tw
