// Which names of a runtime archive's members may be unpacked: a name that
// could reach outside the target folder, or that the system would read as
// something other than the file it names, is refused.
#ifndef TW_RUNTIME_MEMBER_NAMES_H_
#define TW_RUNTIME_MEMBER_NAMES_H_

#include "base/string.h"

namespace tw {

// Why name (relative, "/" between its parts, a folder's with one "/" at
// its end) may not be unpacked, or null when it may: empty names and
// parts, "." and "..", absolute names and drive letters, backslashes,
// colons, control and wildcard characters, parts ending in a dot or a
// blank, and device names (CON, NUL, COM1, ...) with or without an
// extension. The same rules hold on both platforms, so that a runtime
// unpacks alike everywhere.
const char* unsafeMemberNameReason(const String& name);

// The name with the system's separator in place of each "/".
String memberPath(const String& name);

}  // namespace tw

#endif  // TW_RUNTIME_MEMBER_NAMES_H_
