#include "core/run_settings.h"

#include "base/paths.h"

namespace tw {

RunSettings runSettings;

String launcherFile() { return runSettings.launcherPath; }

String launcherDirectory() { return directoryOf(runSettings.launcherPath); }

String originalLauncherFile() { return runSettings.originalLauncherPath; }

String originalLauncherDirectory() { return directoryOf(runSettings.originalLauncherPath); }

}  // namespace tw
