// Writing embedded files to disk.
#include <algorithm>
#include <vector>

#include "base/exceptions.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "core/message_codes.h"
#include "core/run_settings.h"
#include "core/status.h"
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
// that ends early ends the copy. Fails as the first failed read or write.
sys::Result copyRange(sys::File& source, uint64_t offset, uint64_t end, sys::File& target) {
  const uint32_t chunkSize = kCopyBlockSize * kBlocksPerCopy;
  std::vector<char> scratch(std::min<uint64_t>(end - offset, chunkSize));
  for (uint64_t position = offset; position < end;) {
    const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(end - position, chunkSize));
    uint32_t count = 0;
    const sys::Result copied =
        sys::copyFileBytes(source, position, target, wanted, scratch.data(), count);
    if (!copied.ok()) return copied;
    uiStep(static_cast<int32_t>(blocksIn(count)));
    position += count;
    if (count < wanted) break;
  }
  return sys::Result();
}

}  // namespace

String FileIndexEntry::extractTo(const String& directory) const {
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
  if (!source.openForReading(launcherFile()).ok()) {
    throw LauncherException("Cannot open launcher file.");
  }
  sys::File target;
  sys::Result written = target.replace(path);
  if (written.ok()) {
    written = copyRange(source, offset_, static_cast<uint64_t>(offset_) + length_, target);
  }
  const sys::Result closed = target.close();
  if (written.ok()) written = closed;
  if (!written.ok()) throw writeFailure(decimal(sys::standardErrorNumber(written.code())));
  return path;
}

void FileIndex::extractAll() {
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
    entry->extractTo(String());
  }
  input.write(kInputFileName);
}

}  // namespace tw
