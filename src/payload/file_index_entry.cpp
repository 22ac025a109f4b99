/*
 * Turns one entry of the launcher's file index into fields and back, and parses the bytes an entry
 * points at as a tag file. Reading and writing share one big-endian order: type, id, length,
 * offset, name length, name and compressed flag, with two further numbers present only behind a
 * set flag. A read that throws leaves the fields before the damage already overwritten, so the
 * entry is then not usable as a whole.
 */
#include "payload/file_index_entry.h"

#include <string>

#include "base/exceptions.h"
#include "payload/file_layout.h"

namespace tw {

namespace {

constexpr int kEnd = ByteReader::kEnd;

// Up to count bytes; the reading stops after a line feed (not kept) or at the
// end of the bytes, and the name ends at its first zero byte.
String readName(ByteReader& reader, int32_t count) {
  std::string bytes;
  for (int32_t i = 0; i < count; ++i) {
    const int byte = reader.next();
    if (byte == kEnd || byte == '\n') break;
    bytes.push_back(static_cast<char>(byte));
  }
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  return String(std::move(bytes));
}

}  // namespace

FileIndexEntry::FileIndexEntry(int32_t type, int32_t id, uint32_t length, uint32_t offset,
                               const String& name)
    : type_(type), id_(id), length_(length), offset_(offset), name_(name) {}

void FileIndexEntry::readFrom(ByteReader& reader) {
  const int type = reader.next();
  // An entry that is missing altogether gives kEnd here and so fails with the same message as an
  // unknown type.
  if (type == kEnd || type >= kFileTypeCount) {
    throw LauncherException("Invalid file type in file index.");
  }
  type_ = type;
  id_ = static_cast<int32_t>(readUInt32BE(reader, "Unable to load file id."));
  length_ = readUInt32BE(reader, "Unable to load file length.");
  offset_ = readUInt32BE(reader, "Unable to load offset to file bytes.");
  const auto nameLength =
      static_cast<int16_t>(readUInt16BE(reader, "Unable to load the string value."));
  // No index carries a name of 32 KiB or more; such a length means damage.
  if (nameLength < 0) throw LauncherException("Unable to load the string value.");
  name_ = readName(reader, nameLength);
  // At the end of the bytes next() gives kEnd, which is not the flag, so an entry cut right behind
  // its name reads as uncompressed instead of failing.
  compressed_ = reader.next() == kCompressedFlag;
  if (!compressed_) return;
  decompressedFileCount_ = readUInt32BE(reader, "Unable to load decompressed file count.");
  decompressedSize_ = readUInt32BE(reader, "Unable to load decompressed size.");
}

void FileIndexEntry::writeTo(String& bytes) const {
  bytes.append(static_cast<char>(type_));
  writeUInt32BE(bytes, static_cast<uint32_t>(id_));
  writeUInt32BE(bytes, length_);
  writeUInt32BE(bytes, offset_);
  writeUInt16BE(bytes, static_cast<uint16_t>(name_.length()));
  bytes.append(name_);
  bytes.append(static_cast<char>(compressed_ ? kCompressedFlag : 0));
  if (!compressed_) return;
  writeUInt32BE(bytes, decompressedFileCount_);
  writeUInt32BE(bytes, decompressedSize_);
}

uint32_t FileIndexEntry::encodedSize() const {
  return kEntryFixedSize + name_.length() + (compressed_ ? kCompressedFieldsSize : 0);
}

void FileIndexEntry::parseTagFile(RunContext& context, ByteReader& reader) {
  // The new TagFile is stored before the parse starts, so after a parse that throws tagFile() is
  // not null although its content may be incomplete.
  tagFile_ = std::make_unique<TagFile>();
  logSyntaxErrors(context, [&] {
    tagFile_->parse(reader, name_, static_cast<int32_t>(offset_), static_cast<int32_t>(length_));
  });
}

void FileIndexEntry::setCompressed(uint32_t fileCount, uint32_t size) {
  compressed_ = true;
  decompressedFileCount_ = fileCount;
  decompressedSize_ = size;
}

}  // namespace tw
