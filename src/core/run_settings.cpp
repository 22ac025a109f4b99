#include "core/run_settings.h"

#include "base/paths.h"

namespace tw {

String RunSettings::launcherDirectory() const { return directoryOf(launcherPath); }

String RunSettings::originalLauncherDirectory() const { return directoryOf(originalLauncherPath); }

}  // namespace tw
