// Entry names are plain file names: extraction writes an entry to a
// directory plus its name, so a name must never reach outside it.
#ifndef TW_PAYLOAD_ENTRY_NAME_H_
#define TW_PAYLOAD_ENTRY_NAME_H_

#include "base/string.h"

namespace tw {

// Why name cannot be an entry's file name, or null when it can: empty, "."
// or "..", a slash, backslash, colon, line feed, zero byte or another
// control character (a carriage return, a tab, DEL, ...), longer than
// the index can hold, or a name that Windows would turn into something
// else: one that ends in a dot or a blank, or a device name such as NUL,
// CON or COM1 (in any letter case, also with an extension, as nul.txt).
// Launcher files are made for Windows, so the rule holds on every system.
const char* unsafeEntryNameReason(const String& name);

}  // namespace tw

#endif  // TW_PAYLOAD_ENTRY_NAME_H_
