// One embedded file named by the launcher's file index.
#ifndef TW_PAYLOAD_FILE_INDEX_ENTRY_H_
#define TW_PAYLOAD_FILE_INDEX_ENTRY_H_

#include <cstdint>
#include <memory>

#include "base/string.h"
#include "core/run_context.h"
#include "platform/byte_reader.h"
#include "tags/tag_file.h"

namespace tw {

class FileIndexEntry {
 public:
  FileIndexEntry() = default;
  FileIndexEntry(int32_t type, int32_t id, uint32_t length, uint32_t offset, const String& name);
  FileIndexEntry(const FileIndexEntry&) = delete;
  FileIndexEntry& operator=(const FileIndexEntry&) = delete;

  // Reads one entry at the reader's position. Throws LauncherException with
  // the message of the field that is missing or invalid.
  void readFrom(ByteReader& reader);

  // Appends the entry to bytes in the layout readFrom reads.
  void writeTo(String& bytes) const;
  // The number of bytes writeTo writes.
  uint32_t encodedSize() const;

  // Parses the entry's bytes in place as a tag file, the name as its source
  // name; the tag reader's failures are thrown on unchanged.
  void parseTagFile(RunContext& context, ByteReader& reader);

  void setCompressed(uint32_t fileCount, uint32_t size);

  int32_t type() const { return type_; }
  int32_t id() const { return id_; }
  uint32_t length() const { return length_; }
  uint32_t offset() const { return offset_; }
  String name() const { return name_; }
  bool compressed() const { return compressed_; }
  uint32_t decompressedFileCount() const { return decompressedFileCount_; }
  uint32_t decompressedSize() const { return decompressedSize_; }
  // The parsed tag file of an entry of type 0, 1 or 2, or null.
  TagFile* tagFile() const { return tagFile_.get(); }

 private:
  int32_t type_ = 0;
  std::unique_ptr<TagFile> tagFile_;
  int32_t id_ = -1;
  uint32_t length_ = 0;
  uint32_t offset_ = 0;
  String name_;
  bool compressed_ = false;
  uint32_t decompressedFileCount_ = 0;
  uint32_t decompressedSize_ = 0;
};

}  // namespace tw

#endif  // TW_PAYLOAD_FILE_INDEX_ENTRY_H_
