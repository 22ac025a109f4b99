// The parts of sys::File that both backends share: replacing a file by a
// fresh one written beside it, and closing or discarding such a file. A
// name that already exists is never opened for writing here, so a planted
// link at it is replaced and never written through.
#include <chrono>

#include "base/numbers.h"
#include "platform/system.h"

namespace tw::sys {

namespace {

constexpr int kFreshNameAttempts = 32;

// A new eight-digit hex suffix at each call. The counter is the process's
// own: names made by one process never repeat, and the clock keeps apart
// those of processes started at the same moment. Exclusive creation, not
// the name, is what makes the file the caller's.
String freshSuffix() {
  static uint32_t counter = 0;
  const auto ticks =
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  const uint32_t mixed = static_cast<uint32_t>(ticks ^ (ticks >> 32)) ^ (++counter * 0x9E3779B9u);
  return hexadecimal(mixed, 8, HexLetters::kLower);
}

// What replace may not put a new file in the place of: a directory, and a
// read-only file, which Windows refuses to replace and which natively
// the user has marked as not to be written.
bool refusedTarget(const String& path) {
  uint32_t attributes = 0;
  if (!fileAttributes(path, attributes).ok()) return false;  // nothing there
  if (attributes & kAttributeReparsePoint) return false;     // the link goes
  return (attributes & (kAttributeDirectory | kAttributeReadOnly)) != 0;
}

}  // namespace

File::~File() { (void)close(); }

Result File::createBeside(const String& path, String& freshName, Content content) {
  Result result;
  for (int attempt = 0; attempt < kFreshNameAttempts; ++attempt) {
    const String name = path + "." + freshSuffix() + ".part";
    result = createExclusively(name, content);
    if (result.ok()) {
      freshName = name;
      return result;
    }
    if (!result.is(kErrorFileExists) && !result.is(kErrorAlreadyExists)) return result;
  }
  return result;
}

Result File::replace(const String& path, Content content) {
  (void)close();
  if (refusedTarget(path)) return Result::failure(kErrorAccessDenied, path);
  String fresh;
  const Result created = createBeside(path, fresh, content);
  if (!created.ok()) return Result::failure(created.code(), path);
  path_ = path;
  pending_ = fresh;
  return Result();
}

Result File::close() {
  Result result = release();
  if (pending_.empty()) return result;
  const String fresh = pending_;
  pending_ = String();
  if (result.ok()) result = renameReplacing(fresh, path_);
  if (!result.ok()) (void)deleteFile(fresh);
  return result;
}

void File::discard() {
  (void)release();
  if (pending_.empty()) return;
  (void)deleteFile(pending_);
  pending_ = String();
}

}  // namespace tw::sys
