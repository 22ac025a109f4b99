// Writing embedded files to disk.
#include <algorithm>
#include <vector>

#include "base/exceptions.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "core/message_codes.h"
#include "core/run_context.h"
#include "core/status_display.h"
#include "files/file_operations.h"
#include "payload/entry_name.h"
#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "platform/system.h"

namespace tw {

namespace {

// One progress step stands for one block of this size.
const uint32_t kCopyBlockSize = 61439;
// Blocks moved by one copy call: the call's own cost then vanishes beside
// the bytes it moves, and the scratch buffer stays below 1 MiB.
const uint32_t kBlocksPerCopy = 16;
const char kInputFileName[] = "input.tag";

// "Error writing file = ", the detail, and the advice on temporary space.
LauncherException writeFailure(const String& detail) {
  return LauncherException(messageForCode(kMessageWriteFile) + detail +
                           messageForCode(kMessageDiskSpace));
}

uint32_t blocksIn(uint32_t bytes) { return (bytes + kCopyBlockSize - 1) / kCopyBlockSize; }

// Copies [offset, end) of source to the end of target, one progress step
// per block of kCopyBlockSize bytes (a last, shorter one included); a source
// that ends early ends the copy. Returns 0 or the error code of a failed
// write.
uint32_t copyRange(sys::File& source, uint64_t offset, uint64_t end, sys::File& target) {
  const uint32_t chunkSize = kCopyBlockSize * kBlocksPerCopy;
  std::vector<char> scratch(std::min<uint64_t>(end - offset, chunkSize));
  for (uint64_t position = offset; position < end;) {
    const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(end - position, chunkSize));
    uint32_t count = 0;
    const uint32_t error =
        sys::copyFileBytes(source, position, target, wanted, scratch.data(), count);
    if (error != sys::kErrorSuccess) return error;
    uiStep(static_cast<int32_t>(blocksIn(count)));
    position += count;
    if (count < wanted) break;
  }
  return sys::kErrorSuccess;
}

}  // namespace

String FileIndexEntry::extractTo(RunContext& context, const String& directory) const {
  if (const char* reason = unsafeEntryNameReason(name_)) {
    // The name comes from the launcher file: never let it reach outside
    // the target directory.
    throw LauncherException("The embedded file \"" + name_ + "\" is not extracted: " + reason +
                            ".");
  }
  // Counted in 64 bits: the stored and the unpacked size of a large entry
  // together can pass 2 GiB, which must not wrap into a negative need.
  int64_t bytes = length_;
  int64_t files = 1;
  if (compressed_) {
    bytes += decompressedSize_;
    files += decompressedFileCount_;
  }
  if (!hasDiskSpace(directory, bytes, files)) {
    throw writeFailure(String());
  }
  const String path = joinPath(directory, name_);
  sys::File source;
  if (source.openForReading(context.settings.launcherFile()) != sys::kErrorSuccess) {
    throw LauncherException("Cannot open launcher file.");
  }
  sys::File target;
  uint32_t error = target.create(path);
  if (error == sys::kErrorSuccess) {
    error = copyRange(source, offset_, static_cast<uint64_t>(offset_) + length_, target);
  }
  const uint32_t closeError = target.close();
  if (error == sys::kErrorSuccess) error = closeError;
  if (error != sys::kErrorSuccess) throw writeFailure(decimal(sys::standardErrorNumber(error)));
  return path;
}

void FileIndex::extractAll(RunContext& context) {
  TagFile input;
  input.setValue("ACTION", "RUN_INSTRUCTIONS");
  for (int32_t i = 0; i < entries_.count(); ++i) {
    const FileIndexEntry* entry = entries_.get(i);
    if (!entry) continue;
    switch (entry->type()) {
      case kJvmDescriptorFile:
        input.appendValue("JVM", entry->name());
        break;
      case kLaunchScriptFile:
        input.setValue("LAUNCHSCRIPT", entry->name());
        break;
      case kInstructionsFile:
        input.setValue("INSTRUCTIONS", entry->name());
        break;
      default:
        break;
    }
    entry->extractTo(context, String());
  }
  input.write(kInputFileName);
}

}  // namespace tw
