/*
 * Asks the platform layer for the fixed drives and turns a failed status into a LauncherException.
 */
#include "discovery/drive_roots.h"

#include "base/exceptions.h"
#include "core/message_text.h"
#include "platform/system.h"

namespace tw {

namespace {
constexpr uint32_t kTextNoDrives = 17;
}  // namespace

void fixedDriveRoots(StringList& roots) {
  if (!sys::fixedDriveRoots(roots).ok()) throw LauncherException(loadText(kTextNoDrives));
}

}  // namespace tw
