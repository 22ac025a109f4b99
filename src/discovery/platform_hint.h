// Registry locations of a JVM home, as descriptors write them in
// PLATFORM_HINT: a backslash, the hive name, the key path and the value
// name, separated by backslashes, for example
//   \HKEY_LOCAL_MACHINE\SOFTWARE\JavaSoft\Java Runtime Environment\1.8\JavaHome
// The leading backslash may be left out. A key path segment that is
// exactly "*" stands for every subkey at that place, newest first:
//   \HKEY_LOCAL_MACHINE\SOFTWARE\JavaSoft\JDK\*\JavaHome
// A 32-bit launcher on 64-bit Windows reads each hint in the 64-bit
// registry view first, then in the 32-bit one.
#ifndef TW_DISCOVERY_PLATFORM_HINT_H_
#define TW_DISCOVERY_PLATFORM_HINT_H_

#include <vector>

#include "base/string.h"
#include "base/string_list.h"
#include "core/run_context.h"
#include "platform/machine.h"
#include "platform/system.h"

namespace tw {

struct PlatformHintParts {
  String hive;       // up to the first backslash after the leading one
  String key;        // between the hive and the value name; may be empty
  String valueName;  // after the last backslash
  // Everything after the hive: the key whose default value is read when
  // the value itself cannot be.
  String keyWithValueName;
};

// Splits a hint. A hint without a backslash after its hive has an empty
// hive name.
PlatformHintParts splitPlatformHint(const String& hint);

// The registry root of a hive name ("HKEY_LOCAL_MACHINE", ...), compared
// exactly. False for any other name.
bool registryRootOf(const String& hive, sys::RegistryRoot& root);

// The registry views a hint is read in, in order: the 64-bit view, then
// the 32-bit view for a launcher under WOW64; elsewhere the default one.
std::vector<sys::RegistryView> registryViews(Machine& machine);

// One JVM home that a hint names, and where it was read.
struct ResolvedHome {
  String home;
  String location;  // the hint, with the keys its patterns matched
  sys::RegistryView view;
};

// Appends the JVM homes a hint names in the machine's registry, in the
// order to try them, view by
// view (a home an earlier view gave is not repeated): the text of the
// value, or when the key opens but the value cannot be read, the default
// value of the key named by the whole path. An empty hint or an empty
// value gives nothing. An unknown hive throws LauncherException (text
// 27); a hint that cannot be read in any view is logged as a warning (text
// 28) with the system's text for the error of the first view. Keys that a pattern matched but that
// lack the rest of the path or the value are passed over silently; a key whose subkeys cannot be
// listed is logged as a warning and passed over.
void resolvePlatformHint(RunContext& context, Machine& machine, const String& hint,
                         std::vector<ResolvedHome>& homes);

}  // namespace tw

#endif  // TW_DISCOVERY_PLATFORM_HINT_H_
