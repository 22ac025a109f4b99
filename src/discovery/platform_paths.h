// The Java installations the environment points to: the JVM that
// JAVA_HOME names, then each java (java.exe) found along PATH, taken to
// its home, the folder above its bin folder (on Linux after resolving
// links, so that /usr/bin/java leads to the JDK below /usr/lib/jvm).
#ifndef TW_DISCOVERY_PLATFORM_PATHS_H_
#define TW_DISCOVERY_PLATFORM_PATHS_H_

#include <vector>

#include "base/string.h"
#include "core/run_context.h"
#include "platform/machine.h"

namespace tw {

struct KnownJava {
  String home;
  String origin;  // "JAVA_HOME", or the PATH entry it was found in
};

// The homes in order, each once, from the machine's environment and files.
// An empty JAVA_HOME, a JAVA_HOME or PATH entry that is not an absolute path,
// and one that cannot be read are logged as warnings and passed over; empty
// PATH entries are passed over silently. Double quotes around an entry (or
// around JAVA_HOME) are removed.
std::vector<KnownJava> knownJavaHomes(RunContext& context, Machine& machine);

// The entries of a PATH value: split at the platform's list separator
// (';' on Windows, ':' on Linux) except inside double quotes, which are
// removed, and trimmed of blanks; empty entries are dropped.
std::vector<String> pathEntries(const String& path);

}  // namespace tw

#endif  // TW_DISCOVERY_PLATFORM_PATHS_H_
