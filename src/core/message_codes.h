// The error texts that the launcher's parts name by number: each code is a
// string-table entry put in front of a failure's own text, or shown alone.
#ifndef TW_CORE_MESSAGE_CODES_H_
#define TW_CORE_MESSAGE_CODES_H_

#include <cstdint>

#include "base/string.h"

namespace tw {

enum MessageCode : uint32_t {
  kMessageInputFile = 0,
  kMessageInstructionsFile = 1,
  kMessageLaunchScript = 2,
  kMessageJvmFile = 3,
  kMessageJvmFileId = 4,
  kMessageInvalidAction = 5,
  kMessageMissingLogFile = 6,
  kMessageExtract = 7,
  kMessageFileIndex = 8,
  kMessageNoInstaller = 9,
  kMessageInvalidJvm = 10,
  kMessageMissingInputFile = 11,
  kMessageNoSuitableJvm = 12,
  kMessageSearchAll = 13,
  kMessageOpenInputFile = 14,
  kMessageWriteFile = 15,
  kMessageDiskSpace = 16,
  kMessageCanceled = 17,
  kMessageTempDirMissing = 18,
};

// The text of a message code's string-table entry, inserts not filled in.
// Empty for a code outside 0 ... 18.
String messageForCode(uint32_t code);

}  // namespace tw

#endif  // TW_CORE_MESSAGE_CODES_H_
