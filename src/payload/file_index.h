// The launcher's file index: the embedded files that the trailer at the end
// of the launcher file (in a signed file: in front of its certificate table)
// names, read once per process.
#ifndef TW_PAYLOAD_FILE_INDEX_H_
#define TW_PAYLOAD_FILE_INDEX_H_

#include <cstdint>

#include "base/owning_list.h"
#include "base/string.h"
#include "core/run_context.h"
#include "payload/file_index_entry.h"
#include "platform/byte_reader.h"

namespace tw {

class FileIndex {
 public:
  FileIndex() = default;
  FileIndex(const FileIndex&) = delete;
  FileIndex& operator=(const FileIndex&) = delete;

  // Reads the index of the running launcher's own file, and with
  // withTagFiles also parses its embedded tag files (a malformed one fails
  // the read). Only the first call reads; later ones return at once. Every
  // entry is logged. A file without the identification value has an empty
  // index. Throws LauncherException on damage; the index then counts as
  // not read. The read also notes the file's kind byte in the context, so
  // that the run does not open its file again for it.
  void readIndex(RunContext& context, bool withTagFiles);

  // readIndex on any launcher file, for tools that inspect one.
  void readIndexOf(RunContext& context, const String& path, bool withTagFiles);

  // Reads the entry count and the entries at indexOffset; on failure the
  // entries read before stay.
  void readEntries(ByteReader& reader, uint32_t indexOffset);

  int32_t entryCount() const { return entries_.count(); }
  // The entry at position, or null outside 0 ... count - 1.
  FileIndexEntry* entryAt(int32_t position) const { return entries_.get(position); }
  // The first entry with this id, or null.
  FileIndexEntry* entryById(int32_t id) const;

  bool indexRead() const { return indexRead_; }
  // Whether the file ended in the identification value (in a signed file:
  // in front of its certificate table).
  bool payloadFound() const { return payloadFound_; }
  // The position just behind the trailer of the file read: its size, or the
  // start of the certificate table's padding in a signed file.
  uint64_t payloadEnd() const { return payloadEnd_; }
  // The launcher kind byte in front of the trailer of the file read, or -1
  // when it cannot be read (as launcherKind gives it).
  int32_t kindByte() const { return kindByte_; }
  // Whether the read that succeeded parsed the embedded tag files.
  bool tagFilesParsed() const { return tagFilesParsed_; }

 private:
  void logEntries(RunContext& context) const;
  void parseEmbeddedTagFiles(RunContext& context, ByteReader& reader);

  OwningList<FileIndexEntry> entries_;
  bool indexRead_ = false;
  bool payloadFound_ = false;
  uint64_t payloadEnd_ = 0;
  int32_t kindByte_ = -1;
  bool tagFilesParsed_ = false;
};

}  // namespace tw

#endif  // TW_PAYLOAD_FILE_INDEX_H_
