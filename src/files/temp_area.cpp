#include "files/temp_area.h"

#include "base/exceptions.h"
#include "core/message_text.h"
#include "platform/system.h"

namespace tw {

namespace {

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

// Makes a fresh temporary name in the base directory with make (an empty
// file or an empty directory, created exclusively by the system seam).
// Access denied is usually passing (a scanner holding the name tried), so
// it is waited out for a while.
using MakeName = sys::Result (*)(const String& directory, const char* prefix, String& name);

String newTempName(RunContext& context, MakeName make) {
  const String base = baseTempDir(context);
  String name;
  for (uint32_t retries = 0;; ++retries) {
    const sys::Result made = make(base, kTempPrefix, name);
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
  // The directory is made under its name in one step: a name that exists
  // as anything is never taken, so the run neither writes into nor later
  // removes what another user or process made.
  const String name = newTempName(context, sys::makeTempDirectory);
  context.removals.directories.append(name);
  return name;
}

String newTempFile(RunContext& context) {
  const String name = newTempName(context, sys::tempFileName);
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
