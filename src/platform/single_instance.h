// One instance of a launcher per name and user session: the first start
// with a name claims it for as long as it runs; a later start finds it
// claimed and brings the first one's windows (those of its Java program) to
// the front instead of running. On Windows a named mutex and a small named
// memory block that holds the first instance's process id, both in the
// session's own namespace; on Linux every start is the first.
#ifndef TW_PLATFORM_SINGLE_INSTANCE_H_
#define TW_PLATFORM_SINGLE_INSTANCE_H_

#include "base/string.h"

namespace tw::sys {

// Whether name can name an instance: 1 to 200 characters, none of them a
// backslash, which the system's object names reserve, or a control
// character.
bool isValidInstanceName(const String& name);

// The claim of a name, released when the object ends.
class InstanceClaim {
 public:
  InstanceClaim() = default;
  ~InstanceClaim();
  InstanceClaim(const InstanceClaim&) = delete;
  InstanceClaim& operator=(const InstanceClaim&) = delete;

  // Claims name (a valid one); false when another process holds it. A
  // claim the system cannot make counts as made, so that the launcher
  // runs rather than stops.
  bool claim(const String& name);

 private:
  // The Windows backend's handles; the POSIX backend holds nothing.
  [[maybe_unused]] void* mutex_ = nullptr;
  [[maybe_unused]] void* owner_ = nullptr;
};

// Brings the top-level windows of the instance that holds name, and of the
// programs it started, to the front. False when none was found.
bool showClaimingInstance(const String& name);

}  // namespace tw::sys

#endif  // TW_PLATFORM_SINGLE_INSTANCE_H_
