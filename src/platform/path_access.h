// Who may change one file or folder: the facts the JVM search needs to
// refuse an executable that another user could replace, read from the file
// system's owner and permission bits (POSIX) or its security descriptor
// (Windows).
#ifndef TW_PLATFORM_PATH_ACCESS_H_
#define TW_PLATFORM_PATH_ACCESS_H_

#include <cstdint>

#include "base/string.h"
#include "platform/result.h"

namespace tw::sys {

struct PathAccess {
  // False where the file system keeps no owner or access list for the path
  // (the Windows 95/98/Me family, a volume without access lists, a file
  // without a DACL under Wine): nothing below can be judged.
  bool judged = false;
  bool isDirectory = false;
  // A symbolic link itself (POSIX), whose own bits mean nothing: only the
  // folder that holds it and the place it leads to count.
  bool isLink = false;
  // The owner is the launching user or the system's administrator (root;
  // SYSTEM, Administrators or TrustedInstaller).
  bool ownerTrusted = false;
  String owner;  // for the log: "uid 54321", or a SID "S-1-5-7"
  // Someone other than the owner or the administrator may change it: the
  // group or other write bits (POSIX); a right to write, add files, delete
  // or change the access list given to Everyone, Users, Authenticated Users
  // or another user (Windows).
  bool othersMayWrite = false;
  String writers;  // for the log: "its group", "others", "Everyone", ...
  // A folder in which others may add entries but replace only their own
  // (the POSIX sticky bit, as on /tmp).
  bool entriesKeptByOwners = false;
};

// The access facts of path, a link at its end not followed. Returns 0, or
// the error code when the path cannot be examined.
Result pathAccess(const String& path, PathAccess& access);

}  // namespace tw::sys

#endif  // TW_PLATFORM_PATH_ACCESS_H_
