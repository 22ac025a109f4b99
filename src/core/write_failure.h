// The message of a file the launcher could not write: "Error writing file
// = ", the C library's number of the error and the advice on temporary
// space, or, where more room would not help, the file and the system's
// reason. Extraction, the tag files the launcher reads back and the
// matched-JVM file all fail with it.
#ifndef TW_CORE_WRITE_FAILURE_H_
#define TW_CORE_WRITE_FAILURE_H_

#include <cstdint>

#include "base/string.h"

namespace tw {

// "Error writing file = " and the advice, without a number: the disk has
// no room for what is to be written.
String noRoomMessage();

// The message for a failed write of path with the Win32-numbered error.
String writeFailureMessage(const String& path, uint32_t error);

}  // namespace tw

#endif  // TW_CORE_WRITE_FAILURE_H_
