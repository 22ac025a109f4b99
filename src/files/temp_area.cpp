#include "files/temp_area.h"

#include "base/exceptions.h"
#include "core/message_text.h"
#include "core/run_settings.h"
#include "platform/system.h"

namespace tw {

StringList tempDirRemovalList;
StringList tempFileRemovalList;

namespace {

// How often a temporary directory is tried when other processes keep
// taking the name first.
const uint32_t kTempDirAttempts = 8;

const uint32_t kTextTempDirMissing = 36;

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

void forgetFirst(StringList& list, const String& path) {
  for (int32_t i = 0; i < list.count(); ++i) {
    if (equalsIgnoringCase(list.at(i), path)) {
      list.removeAt(i);
      return;
    }
  }
}

[[noreturn]] void throwTempNameFailure(uint32_t error) {
  throw TempAreaException("GetTempFileName failed  ==>  " + systemErrorText(error));
}

// A fresh temporary name in the base directory; the system creates it as
// an empty file. Access denied is usually passing (a scanner holding the
// name the system tried), so it is waited out for a while.
String newTempName() {
  String base = baseTempDir();
  String name;
  for (uint32_t retries = 0;; ++retries) {
    const sys::Result made = sys::tempFileName(base, kTempPrefix, name);
    if (made.ok()) return name;
    const uint32_t error = made.code();
    if (error != sys::kErrorAccessDenied || retries == kTempNameRetries) {
      throwTempNameFailure(error);
    }
    sys::sleepMilliseconds(kTempNameRetryMilliseconds);
  }
}

}  // namespace

bool startsWithIgnoringCase(const String& text, const String& prefix) {
  if (text.length() < prefix.length()) return false;
  for (uint32_t i = 0; i < prefix.length(); ++i) {
    if (lowerAscii(text.at(i)) != lowerAscii(prefix.at(i))) return false;
  }
  return true;
}

bool equalsIgnoringCase(const String& left, const String& right) {
  return left.length() == right.length() && startsWithIgnoringCase(left, right);
}

String baseTempDir() {
  if (runSettings.tempDirOption.empty()) {
    String systemPath;
    if (sys::tempPath(systemPath).ok()) runSettings.tempDirOption = systemPath;
  }
  if (!runSettings.tempDirOption.empty() && sys::isDirectory(runSettings.tempDirOption))
    return runSettings.tempDirOption;
  throw TempAreaException(formatText(kTextTempDirMissing, {runSettings.tempDirOption.cStr()}));
}

String newTempDir() {
  // Between deleting the reserved file and creating the directory another
  // process may take the name; then a fresh name is tried, so that the run
  // does not take (and later remove) what another process made.
  for (uint32_t attempt = 1;; ++attempt) {
    String name = newTempName();
    (void)sys::deleteFile(name);  // the directory takes the reserved name
    const sys::Result made = sys::createDirectory(name);
    if (made.ok()) {
      tempDirRemovalList.append(name);
      return name;
    }
    // A folder that refuses the directory (read-only, or a name the system
    // will not take) is a failure of the temporary area: reported as one
    // here, not later as a file that cannot be written into it.
    if (!made.is(sys::kErrorAlreadyExists)) throwTempNameFailure(made.code());
    if (attempt == kTempDirAttempts) {
      tempDirRemovalList.append(name);
      return name;
    }
  }
}

String newTempFile() {
  String name = newTempName();
  registerTempFile(name);
  return name;
}

void registerTempFile(const String& path) { tempFileRemovalList.append(path); }

void forgetTempFile(const String& path) { forgetFirst(tempFileRemovalList, path); }

void forgetTempDir(const String& path) { forgetFirst(tempDirRemovalList, path); }

}  // namespace tw
