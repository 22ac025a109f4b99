#include "payload/certificate_table.h"

#include "payload/file_layout.h"

namespace tw {

namespace {

// Fields of the program image headers; numbers there are little-endian.
const uint64_t kPeOffsetField = 0x3C;  // in the MS-DOS header
const uint64_t kFileHeaderSize = 20;
const uint64_t kSectionCountField = 2;  // in the file header
const uint64_t kOptionalSizeField = 16;
const uint64_t kSectionHeaderSize = 40;
const uint32_t kPe32Magic = 0x10B;
const uint32_t kPe32PlusMagic = 0x20B;
// Where the directory count and the directories lie in the optional header.
const uint64_t kPe32DirectoryCountField = 92;
const uint64_t kPe32PlusDirectoryCountField = 108;
const uint64_t kDirectorySize = 8;
const uint32_t kSecurityDirectory = 4;
// Each certificate starts with its length (4) and two 16-bit fields.
const uint32_t kCertificateHeaderSize = 8;

// count bytes (at most 4) at position as a little-endian number; false when
// the file ends first.
bool littleEndian(ByteReader& reader, uint64_t position, int count, uint32_t& value) {
  if (!reader.seek(position)) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    const int byte = reader.next();
    if (byte == ByteReader::kEnd) return false;
    value |= static_cast<uint32_t>(byte) << (8 * i);
  }
  return true;
}

uint32_t bigEndian(const uint8_t* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         bytes[3];
}

// The table and the end of the image headers (the section table's end).
bool readDirectory(ByteReader& reader, CertificateTable& table, uint64_t& headersEnd) {
  uint32_t magic = 0;
  uint32_t peOffset = 0;
  uint32_t signature = 0;
  if (!littleEndian(reader, 0, 2, magic) || magic != 0x5A4D ||  // "MZ"
      !littleEndian(reader, kPeOffsetField, 4, peOffset) ||
      !littleEndian(reader, peOffset, 4, signature) || signature != 0x00004550) {  // "PE\0\0"
    return false;
  }
  const uint64_t fileHeader = uint64_t{peOffset} + 4;
  const uint64_t optionalHeader = fileHeader + kFileHeaderSize;
  uint32_t sectionCount = 0;
  uint32_t optionalSize = 0;
  uint32_t optionalMagic = 0;
  if (!littleEndian(reader, fileHeader + kSectionCountField, 2, sectionCount) ||
      !littleEndian(reader, fileHeader + kOptionalSizeField, 2, optionalSize) ||
      !littleEndian(reader, optionalHeader, 2, optionalMagic)) {
    return false;
  }
  uint64_t countField = 0;
  if (optionalMagic == kPe32Magic) {
    countField = kPe32DirectoryCountField;
  } else if (optionalMagic == kPe32PlusMagic) {
    countField = kPe32PlusDirectoryCountField;
  } else {
    return false;
  }
  const uint64_t entry = countField + 4 + kSecurityDirectory * kDirectorySize;
  uint32_t directoryCount = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
  if (entry + kDirectorySize > optionalSize ||
      !littleEndian(reader, optionalHeader + countField, 4, directoryCount) ||
      directoryCount <= kSecurityDirectory ||
      !littleEndian(reader, optionalHeader + entry, 4, offset) ||
      !littleEndian(reader, optionalHeader + entry + 4, 4, size) || size == 0) {
    return false;
  }
  table.offset = offset;
  table.size = size;
  headersEnd = optionalHeader + optionalSize + kSectionHeaderSize * sectionCount;
  return true;
}

// Whether the bytes at the table's position start a certificate that fits
// in the table: a directory that points at other bytes rarely passes.
bool startsWithCertificate(ByteReader& reader, const CertificateTable& table) {
  uint32_t length = 0;
  return littleEndian(reader, table.offset, 4, length) && length >= kCertificateHeaderSize &&
         length <= table.size;
}

}  // namespace

bool certificateDirectory(ByteReader& reader, CertificateTable& table) {
  uint64_t headersEnd = 0;
  return readDirectory(reader, table, headersEnd);
}

uint64_t payloadEnd(ByteReader& reader, uint64_t fileSize) {
  CertificateTable table;
  uint64_t headersEnd = 0;
  if (!readDirectory(reader, table, headersEnd) || table.offset < headersEnd ||
      table.offset + table.size != fileSize || !startsWithCertificate(reader, table)) {
    return fileSize;
  }
  // The bytes in front of the table, read forwards in one go: the padding
  // and the trailer.
  constexpr uint64_t tailSize = kMaxCertificatePadding + kTrailerSize;
  if (table.offset < tailSize || !reader.seek(table.offset - tailSize)) {
    return fileSize;
  }
  uint8_t tail[tailSize];
  for (uint8_t& byte : tail) {
    const int value = reader.next();
    if (value == ByteReader::kEnd) return fileSize;
    byte = static_cast<uint8_t>(value);
  }
  uint64_t trailerEnd = tailSize;
  while (trailerEnd > kTrailerSize && tail[trailerEnd - 1] == 0) --trailerEnd;
  const uint64_t end = table.offset - (tailSize - trailerEnd);
  const uint8_t* trailer = tail + trailerEnd - kTrailerSize;
  const uint32_t indexOffset = bigEndian(trailer);
  // The index the trailer names (at least its count and the kind byte) lies
  // between the headers and the trailer.
  if (bigEndian(trailer + 4) != kPayloadIdentification || indexOffset < headersEnd ||
      uint64_t{indexOffset} + kEntryCountSize + kKindByteSize > end - kTrailerSize) {
    return fileSize;
  }
  return end;
}

}  // namespace tw
