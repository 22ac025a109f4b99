#include "discovery/drive_roots.h"

#include "base/exceptions.h"
#include "core/message_text.h"

namespace tw {

namespace {
constexpr uint32_t kTextNoDrives = 17;
}  // namespace

void fixedDriveRoots(Machine& machine, StringList& roots) {
  if (!machine.fixedDriveRoots(roots)) throw LauncherException(loadText(kTextNoDrives));
}

}  // namespace tw
