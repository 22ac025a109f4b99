// Installing a JVM. An installer runs in its destination directory and
// leaves a JVM home there with the descriptor "jvm" beside it, which the
// launcher then completes with the JVM's home and file. The installer is
// the one the launcher carries (the INSTALL_JVM instruction) or one that an
// input file names (the INSTALL_JVM action).
#ifndef TW_COMMANDS_JVM_INSTALLATION_H_
#define TW_COMMANDS_JVM_INSTALLATION_H_

#include <cstdint>

#include "base/string.h"
#include "core/run_context.h"
#include "payload/file_index.h"

namespace tw {

// The name of the descriptor an installer leaves in its destination.
inline constexpr const char* kInstalledDescriptorName = "jvm";

// INSTALL_JVM: extracts the first installer entry of index into a new
// temporary directory (modes 0 and 1; mode 1 shows progress) or into the
// directory the user chooses (mode 2), runs it there hidden and waits, then
// deletes it again. On success N1 is 1 and S1 the descriptor's path; N1 is
// 0 and S1 empty when no directory was chosen or the installer left no
// descriptor (logged). Throws LauncherException when the launcher carries
// no installer or it cannot be extracted or started.
void installJvmCommand(RunContext& context, const FileIndex& index, int32_t mode);

// The INSTALL_JVM action: runs the installer command line in destination
// (with a console window only when showProgress) and waits, completes the
// descriptor it left there and prints the descriptor's path on standard
// output, also in silent mode. Throws LauncherException when the installer
// cannot be started or left no readable descriptor.
void installJvmAction(RunContext& context, bool showProgress, const String& installer,
                      const String& destination);

}  // namespace tw

#endif  // TW_COMMANDS_JVM_INSTALLATION_H_
