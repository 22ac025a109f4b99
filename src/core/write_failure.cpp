#include "core/write_failure.h"

#include "base/numbers.h"
#include "core/message_codes.h"
#include "core/message_text.h"
#include "platform/result.h"
#include "platform/system.h"

namespace tw {

namespace {

// Failures that more room would not cure: a folder that refuses writes (a
// read-only one, or another user's) and a name the system refuses.
bool refusedRatherThanFull(uint32_t error) {
  switch (error) {
    case sys::kErrorAccessDenied:
    case sys::kErrorWriteProtect:
    case sys::kErrorInvalidName:
    case sys::kErrorBadPathName:
    case sys::kErrorFileNameTooLong:
      return true;
    default:
      return false;
  }
}

}  // namespace

String noRoomMessage() {
  return messageForCode(kMessageWriteFile) + messageForCode(kMessageDiskSpace);
}

String writeFailureMessage(const String& path, uint32_t error) {
  const String number = decimal(sys::standardErrorNumber(error));
  if (!refusedRatherThanFull(error)) {
    return messageForCode(kMessageWriteFile) + number + messageForCode(kMessageDiskSpace);
  }
  String reason = systemErrorText(error);
  const uint32_t last = reason.findLastNotOf("\r\n .");
  reason.erase(last == String::npos ? 0 : last + 1);
  return messageForCode(kMessageWriteFile) + number + " (" + path + ": " + reason + ")";
}

}  // namespace tw
