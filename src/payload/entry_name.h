// Entry names are plain file names: extraction writes an entry to a
// directory plus its name, so a name must never reach outside it.
#ifndef TW_PAYLOAD_ENTRY_NAME_H_
#define TW_PAYLOAD_ENTRY_NAME_H_

#include "core/string.h"

namespace tw {

// Why name cannot be an entry's file name, or null when it can: empty, "."
// or "..", a slash, backslash, colon, line feed or zero byte, or longer than
// the index can hold.
const char* unsafeEntryNameReason(const String& name);

}  // namespace tw

#endif  // TW_PAYLOAD_ENTRY_NAME_H_
