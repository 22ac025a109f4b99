#include "payload/extraction.h"

#include <algorithm>
#include <vector>

#include "base/exceptions.h"
#include "base/paths.h"
#include "core/run_context.h"
#include "core/status_display.h"
#include "core/write_failure.h"
#include "files/file_operations.h"
#include "payload/entry_name.h"
#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "platform/system.h"

namespace tw {

namespace {

// One progress step stands for one block of this size.
const uint32_t kCopyBlockSize = kProgressBlockBytes;
// Bytes moved by one copy call: a kernel copy of 16 MiB costs no more per
// byte than one of the whole entry, as long as every call starts on a page
// boundary (a call that starts within a page copies each page in two parts,
// measured 20 % slower), and the display still moves several times a
// second at disk speed.
const uint32_t kBytesPerCopy = 16 * 1024 * 1024;
// Blocks that pass through memory at a time, where the system cannot copy
// in the kernel: the scratch buffer stays below 1 MiB.
const uint32_t kBlocksPerBuffer = 16;
const char kInputFileName[] = "input.tag";

uint64_t blocksIn(uint64_t bytes) { return (bytes + kCopyBlockSize - 1) / kCopyBlockSize; }

// Copies [offset, end) of source to the end of target, one progress step on
// the run's display per block of kCopyBlockSize bytes (a last, shorter one
// included), shown as each call passes the blocks' ends; a source that ends
// early ends the copy. Fails as the first failed read or write.
sys::Result copyRange(RunContext& context, sys::File& source, uint64_t offset, uint64_t end,
                      sys::File& target) {
  std::vector<char> scratch(std::min<uint64_t>(end - offset, kCopyBlockSize * kBlocksPerBuffer));
  uint64_t stepsShown = 0;
  for (uint64_t position = offset; position < end;) {
    const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(end - position, kBytesPerCopy));
    uint32_t count = 0;
    const sys::Result copied = sys::copyFileBytes(source, position, target, wanted, scratch.data(),
                                                  static_cast<uint32_t>(scratch.size()), count);
    if (!copied.ok()) return copied;
    position += count;
    const uint64_t steps = blocksIn(position - offset);
    uiStep(context, static_cast<int32_t>(steps - stepsShown));
    stepsShown = steps;
    if (count < wanted) break;
  }
  return sys::Result();
}

// Only the run writes into its own directories; what is there already is
// an earlier entry of the same name, which goes before the new one is made.
// A link planted there is deleted itself and never written through.
sys::Result createInRunOwnDirectory(sys::File& target, const String& path) {
  const sys::Result created = target.createPrivately(path);
  if (!created.is(sys::kErrorFileExists) && !created.is(sys::kErrorAlreadyExists)) return created;
  const sys::Result deleted = sys::deleteFile(path);
  return deleted.ok() ? target.createPrivately(path) : created;
}

}  // namespace

String extractEntry(RunContext& context, const FileIndexEntry& entry, const String& directory,
                    TargetDirectory targetDirectory) {
  const String name = entry.name();
  if (const char* reason = unsafeEntryNameReason(name)) {
    // The name comes from the launcher file: never let it reach outside
    // the target directory.
    throw LauncherException("The embedded file \"" + name + "\" is not extracted: " + reason + ".");
  }
  // Counted in 64 bits: the stored and the unpacked size of a large entry
  // together can pass 2 GiB, which must not wrap into a negative need.
  int64_t bytes = entry.length();
  int64_t files = 1;
  if (entry.compressed()) {
    bytes += entry.decompressedSize();
    files += entry.decompressedFileCount();
  }
  if (!hasDiskSpace(directory, bytes, files)) throw LauncherException(noRoomMessage());
  const String path = joinPath(directory, name);
  sys::File source;
  if (!source.openForReading(context.settings.launcherFile()).ok()) {
    throw LauncherException("Cannot open launcher file.");
  }
  // In the run's own directory the file is created exclusively; elsewhere
  // a fresh file takes the place of what is at path only once it is whole.
  // Either way a link planted at path is never written through.
  sys::File target;
  sys::Result written = targetDirectory == TargetDirectory::kRunOwn
                            ? createInRunOwnDirectory(target, path)
                            : target.replace(path);
  if (written.ok()) {
    const uint64_t offset = entry.offset();
    written = copyRange(context, source, offset, offset + entry.length(), target);
  }
  if (written.ok()) {
    written = target.close();
  } else {
    target.discard();
  }
  if (!written.ok()) throw LauncherException(writeFailureMessage(path, written.code()));
  return path;
}

void extractAll(RunContext& context, const FileIndex& index) {
  TagFile input;
  input.setValue("ACTION", "RUN_INSTRUCTIONS");
  for (int32_t i = 0; i < index.entryCount(); ++i) {
    const FileIndexEntry* entry = index.entryAt(i);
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
    extractEntry(context, *entry, String());
  }
  const sys::Result written = input.write(kInputFileName);
  if (!written.ok()) {
    throw LauncherException(writeFailureMessage(kInputFileName, written.code()));
  }
}

}  // namespace tw
