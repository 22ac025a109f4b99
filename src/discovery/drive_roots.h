// The drives that path hints and the disk scan try.
#ifndef TW_DISCOVERY_DRIVE_ROOTS_H_
#define TW_DISCOVERY_DRIVE_ROOTS_H_

#include "base/string_list.h"
#include "platform/machine.h"

namespace tw {

// Appends the root of every fixed drive of the machine, without its
// trailing separator ("C:"; on Linux the empty root, or the TW_DRIVE_ROOTS
// directories), in the system's order. Throws LauncherException (text 17)
// when the machine lists no drive.
void fixedDriveRoots(Machine& machine, StringList& roots);

}  // namespace tw

#endif  // TW_DISCOVERY_DRIVE_ROOTS_H_
