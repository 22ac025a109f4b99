#include "payload/file_index.h"

#include <algorithm>
#include <memory>
#include <string>

#include "base/exceptions.h"
#include "base/numbers.h"
#include "core/log.h"
#include "core/run_settings.h"
#include "payload/certificate_table.h"
#include "payload/file_layout.h"
#include "platform/system.h"

namespace tw {

namespace {

// In a sound launcher file each embedded tag file is read once, so all of
// them together read at most about the file's size. A hostile index can
// point many entries at one large region; this budget keeps the time and
// memory of such a file proportional to its size.
const int64_t kTagReadBudgetPerFileByte = 4;
const int64_t kMinimumTagReadBudget = 1 << 20;

// Passes reads and seeks on to the launcher file and counts the bytes taken.
class BudgetedReader : public ByteReader {
 public:
  BudgetedReader(ByteReader& source, int64_t budget) : source_(source), remaining_(budget) {}

  bool seek(uint64_t position) override { return source_.seek(position); }
  int peek() override { return source_.peek(); }
  int next() override {
    if (source_.peek() == kEnd) return kEnd;
    if (remaining_-- <= 0) {
      throw LauncherException(
          "The embedded tag files overlap or run past their place in the file.");
    }
    return source_.next();
  }
  uint64_t position() const override { return source_.position(); }

 private:
  ByteReader& source_;
  int64_t remaining_;
};

}  // namespace

void FileIndex::readIndex(RunContext& context, bool withTagFiles) {
  if (indexRead_) return;
  readIndexOf(context, context.settings.launcherFile(), withTagFiles);
  // The kind byte came with the trailer; the launch needs it later.
  if (context.launcherKind == RunContext::kKindUnread) context.launcherKind = kindByte_;
}

void FileIndex::readIndexOf(RunContext& context, const String& path, bool withTagFiles) {
  if (indexRead_) return;
  // Only a failed earlier read can have left entries; start afresh.
  entries_.clear();
  payloadFound_ = false;
  payloadEnd_ = 0;
  kindByte_ = -1;
  FileReader reader;
  if (!reader.open(path).ok()) throw LauncherException("Cannot open launcher file.");
  try {
    const uint64_t fileSize = reader.size();
    payloadEnd_ = tw::payloadEnd(reader, fileSize);
    kindByte_ = -1;
    if (payloadEnd_ >= static_cast<uint64_t>(kTrailerSize + kKindByteSize) &&
        reader.seek(payloadEnd_ - kTrailerSize - kKindByteSize)) {
      kindByte_ = reader.next();
    }
    if (payloadEnd_ < static_cast<uint64_t>(kTrailerSize) ||
        !reader.seek(payloadEnd_ - kTrailerSize)) {
      throw LauncherException("Invalid launcher format.");
    }
    const uint32_t indexOffset = readUInt32BE(reader, "Unable to read file index offset.");
    const uint32_t identification =
        readUInt32BE(reader, "Unable to read launcher identification value.");
    if (identification == kPayloadIdentification) {
      payloadFound_ = true;
      readEntries(reader, indexOffset);
      logEntries(context);
      if (withTagFiles) {
        BudgetedReader budgeted(
            reader, std::max(kMinimumTagReadBudget,
                             static_cast<int64_t>(fileSize) * kTagReadBudgetPerFileByte));
        parseEmbeddedTagFiles(context, budgeted);
        tagFilesParsed_ = true;
      }
    }
  } catch (const LauncherException&) {
    throw;
  } catch (...) {
    // Anything else ends the reading quietly with what was read so far.
  }
  indexRead_ = true;
}

void FileIndex::readEntries(ByteReader& reader, uint32_t indexOffset) {
  if (static_cast<int32_t>(indexOffset) < 0 || !reader.seek(indexOffset)) {
    throw LauncherException("Invalid file index offset.");
  }
  const auto count = static_cast<int32_t>(readUInt32BE(reader, "Unable to read the file count."));
  // Every entry is read from the file before it is kept, so a hostile count
  // ends at the end of the file instead of growing the list.
  for (int32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<FileIndexEntry>();
    entry->readFrom(reader);
    entries_.append(std::move(entry));
  }
}

FileIndexEntry* FileIndex::entryById(int32_t id) const {
  for (int32_t i = 0; i < entries_.count(); ++i) {
    if (entries_.get(i)->id() == id) return entries_.get(i);
  }
  return nullptr;
}

void FileIndex::logEntries(RunContext& context) const {
  // The packer's read-back of thousands of entries has no log to fill.
  if (context.log.runLogPath.empty()) return;
  for (int32_t i = 0; i < entries_.count(); ++i) {
    const FileIndexEntry& entry = *entries_.get(i);
    logMessage(context,
               "file type: " + decimal(entry.type()) + "\n  file id: " + decimal(entry.id()) +
                   "\n  length: " + decimal(static_cast<int32_t>(entry.length())) + "\n  offset: " +
                   decimal(static_cast<int32_t>(entry.offset())) + "\n  file name: " + entry.name(),
               kLogPlain);
  }
}

void FileIndex::parseEmbeddedTagFiles(RunContext& context, ByteReader& reader) {
  for (int32_t i = 0; i < entries_.count(); ++i) {
    FileIndexEntry& entry = *entries_.get(i);
    if (isTagFileType(entry.type())) entry.parseTagFile(context, reader);
  }
}

}  // namespace tw
