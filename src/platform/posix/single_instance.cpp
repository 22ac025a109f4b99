// Single instances of the POSIX backend: Linux has no windowed launcher
// and no session-wide names to claim, so every start runs.
#include "platform/single_instance.h"

namespace tw::sys {

InstanceClaim::~InstanceClaim() {}

bool InstanceClaim::claim(const String&) { return true; }

bool showClaimingInstance(const String&) { return false; }

}  // namespace tw::sys
