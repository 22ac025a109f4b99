// The judgement of a file's security descriptor that pathAccess makes on
// Windows, apart from the system calls that read it, so that tests can
// feed it descriptors they build.
#ifndef TW_PLATFORM_WIN32_SECURITY_DESCRIPTOR_H_
#define TW_PLATFORM_WIN32_SECURITY_DESCRIPTOR_H_

#include "platform/path_access.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

// Whether the process runs under Wine, whose access lists are made from
// the Unix owner and mode of each file.
bool runsUnderWine();

// Fills access from the owner and DACL of descriptor, as seen by user (the
// launching user's SID). Under Wine a descriptor without a DACL is not
// judged, and a folder of a trusted owner counts as keeping its entries to
// their owners: Wine shows a sticky folder such as /tmp with the same
// access list as any world-writable one.
void judgeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, PSID user, bool isDirectory,
                             bool underWine, PathAccess& access);

}  // namespace tw::sys

#endif  // TW_PLATFORM_WIN32_SECURITY_DESCRIPTOR_H_
