/*
 * Lists the members of a zip archive from its central directory alone, without reading their data,
 * and sums up what a Java runtime archive holds. The directory is found from the end record at the
 * back of the archive, and its entries become ZipMembers. runtimeContents counts these and looks
 * for the java programs, and runtimePlatform turns the result into words.
 */
#include "zip_directory.h"

#include "image/byte_io.h"

namespace twpack {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSize = 22;
constexpr uint32_t kCentralFixedSize = 46;
// The comment's length is a 16-bit field, which bounds the search for the end record.
constexpr uint32_t kLongestComment = 0xFFFF;

}  // namespace

std::vector<ZipMember> readZipDirectory(const ArchiveReader& read, uint64_t size) {
  if (size < kEndSize) throw FormatError("it is no zip archive (too short)");
  // The end record, searched backwards past a comment.
  const uint64_t tailStart =
      size > kEndSize + kLongestComment ? size - kEndSize - kLongestComment : 0;
  // At most 22 + 65535 bytes, so the cast loses nothing. An archive of 100000 bytes is read from
  // 34443 on.
  const std::string tail = read(tailStart, static_cast<uint32_t>(size - tailStart));
  if (tail.size() != size - tailStart) throw FormatError("it cannot be read to its end");
  // Starts one past the last possible place, since the loop tests for 0 before it decrements. A
  // 22-byte tail gives 1: offset 0 is tried, then the search ends.
  uint64_t end = tail.size() - kEndSize + 1;
  for (;;) {
    if (end-- == 0) throw FormatError("it is no zip archive (no end record)");
    if (get32(tail, end) == kEndSignature) break;
  }
  const uint16_t count = get16(tail, end + 10);
  const uint32_t directorySize = get32(tail, end + 12);
  const uint32_t directoryOffset = get32(tail, end + 16);
  // Added in 64 bits so the sum cannot wrap. The directory must end no later than the end record
  // begins.
  if (uint64_t{directoryOffset} + directorySize > tailStart + end) {
    throw FormatError("its central directory lies outside it");
  }
  const std::string directory = read(directoryOffset, directorySize);
  if (directory.size() != directorySize) throw FormatError("its central directory cannot be read");
  std::vector<ZipMember> members;
  uint64_t at = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (!fits(directory, at, kCentralFixedSize) || get32(directory, at) != kCentralSignature) {
      throw FormatError("its central directory is damaged");
    }
    ZipMember member;
    member.flags = get16(directory, at + 8);
    member.method = get16(directory, at + 10);
    member.crc = get32(directory, at + 16);
    member.compressedSize = get32(directory, at + 20);
    member.size = get32(directory, at + 24);
    const uint16_t nameLength = get16(directory, at + 28);
    // Extra field and comment: two 16-bit lengths can reach 131070, hence 32 bits.
    const uint32_t skipped = uint32_t{get16(directory, at + 30)} + get16(directory, at + 32);
    // The upper half holds the Unix mode: 0x81ED0000 gives octal 100755.
    member.mode = get32(directory, at + 38) >> 16;
    member.localOffset = get32(directory, at + 42);
    if (!fits(directory, at + kCentralFixedSize, uint64_t{nameLength} + skipped)) {
      throw FormatError("its central directory is damaged");
    }
    member.name = directory.substr(at + kCentralFixedSize, nameLength);
    at += kCentralFixedSize + nameLength + skipped;
    members.push_back(std::move(member));
  }
  return members;
}

// Sizes are those the directory states. Names must match exactly, so "jdk/bin/java" does not
// count.
RuntimeContents runtimeContents(const std::vector<ZipMember>& members) {
  RuntimeContents contents;
  for (const ZipMember& member : members) {
    if (member.folder()) continue;
    ++contents.fileCount;
    contents.unpackedSize += member.size;
    if (member.name == "bin/java") contents.linuxJava = true;
    if (member.name == "bin/java.exe") contents.windowsJava = true;
  }
  return contents;
}

std::string runtimePlatform(const RuntimeContents& contents) {
  if (contents.linuxJava && contents.windowsJava) return "Linux and Windows";
  if (contents.linuxJava) return "Linux";
  if (contents.windowsJava) return "Windows";
  return "no platform (no bin/java)";
}

}  // namespace twpack
