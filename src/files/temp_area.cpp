#include "files/temp_area.h"

#include "base/exceptions.h"
#include "core/message_text.h"
#include "platform/system.h"

namespace tw {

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
String newTempName(RunContext& context) {
  String base = baseTempDir(context);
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

String baseTempDir(RunContext& context) {
  String& option = context.settings.tempDirOption;
  if (option.empty()) {
    String systemPath;
    if (sys::tempPath(systemPath).ok()) option = systemPath;
  }
  if (!option.empty() && sys::isDirectory(option)) return option;
  throw TempAreaException(formatText(kTextTempDirMissing, {option.cStr()}));
}

String newTempDir(RunContext& context) {
  // Between deleting the reserved file and creating the directory another
  // process may take the name; then a fresh name is tried, so that the run
  // does not take (and later remove) what another process made.
  for (uint32_t attempt = 1;; ++attempt) {
    String name = newTempName(context);
    (void)sys::deleteFile(name);  // the directory takes the reserved name
    const sys::Result made = sys::createDirectory(name);
    if (made.ok()) {
      context.removals.directories.append(name);
      return name;
    }
    // A folder that refuses the directory (read-only, or a name the system
    // will not take) is a failure of the temporary area: reported as one
    // here, not later as a file that cannot be written into it.
    if (!made.is(sys::kErrorAlreadyExists)) throwTempNameFailure(made.code());
    if (attempt == kTempDirAttempts) {
      context.removals.directories.append(name);
      return name;
    }
  }
}

String newTempFile(RunContext& context) {
  String name = newTempName(context);
  registerTempFile(context, name);
  return name;
}

void registerTempFile(RunContext& context, const String& path) {
  context.removals.files.append(path);
}

void forgetTempFile(RunContext& context, const String& path) {
  forgetFirst(context.removals.files, path);
}

void forgetTempDir(RunContext& context, const String& path) {
  forgetFirst(context.removals.directories, path);
}

}  // namespace tw
