// The payload layout at the end of a launcher file, shared by the index
// reader and the packer that writes it:
//
//   program image | embedded files | file index | kind byte | trailer
//
// Zero bytes may lie between the image and the first file, between files
// and in front of the index (see kEntryAlignment, kPayloadAlignment).
//
// trailer     index offset (4), identification value (4)
// file index  entry count (4, signed), then the entries
// entry       type (1), id (4), length (4), offset (4), name length (2,
//             signed), name bytes, compressed flag (1); when the flag is 1
//             also the decompressed file count (4) and size (4)
//
// Numbers are unsigned and big-endian; offsets are absolute. The kind byte
// lies just before the trailer, directly after the last entry. A file signed
// after packing carries its certificate table behind the trailer
// (certificate_table.h).
#ifndef TW_PAYLOAD_FILE_LAYOUT_H_
#define TW_PAYLOAD_FILE_LAYOUT_H_

#include <cstdint>

#include "base/string.h"
#include "core/run_context.h"
#include "platform/byte_reader.h"

namespace tw {

inline constexpr uint32_t kPayloadIdentification = 0xCA82CA82u;
inline constexpr int32_t kTrailerSize = 8;
inline constexpr int32_t kKindByteSize = 1;
inline constexpr int32_t kEntryCountSize = 4;
// Type, id, length, offset, name length and the compressed flag.
inline constexpr int32_t kEntryFixedSize = 16;
// The decompressed file count and size of a compressed entry.
inline constexpr int32_t kCompressedFieldsSize = 8;
inline constexpr uint8_t kCompressedFlag = 1;
// The name length is read as a signed 16-bit number.
inline constexpr int32_t kMaxEntryNameLength = 32767;
// The packer starts every entry's bytes at a multiple of this (zero bytes
// fill the gaps), so that an entry lines up with the pages of a file it is
// extracted to and the system can copy it without passing it through
// memory. Readers take the offsets from the index and need no alignment:
// files packed back to back read the same.
inline constexpr uint32_t kEntryAlignment = 4096;
// Offsets are positioned as signed 32-bit numbers, so everything the index
// names must lie below 2 GiB.
inline constexpr int64_t kMaxPayloadPosition = 0x7FFFFFFF;

enum FileType : int32_t {
  kInstructionsFile = 0,
  kJvmDescriptorFile = 1,
  kLaunchScriptFile = 2,
  kClasspathArchive = 3,
  kJvmInstaller = 4,
  kVerifierArchive = 5,
  kApplicationArchive = 6,
  kEmbeddedLauncher = 7,
  // A BMP or PNG image that a windowed launcher shows while it starts.
  kSplashImage = 8,
  // A Java runtime folder as a zip archive, unpacked once per user.
  kRuntimeArchive = 9,
};
inline constexpr int32_t kFileTypeCount = 10;

// Types 0, 1 and 2 are tag files that the launcher parses in place.
bool isTagFileType(int32_t type);

// "InstructionsFile", ... for the known types; "?" otherwise.
const char* fileTypeName(int32_t type);
// A short name for the packer's command line: "instructions", "jvm", ...
const char* fileTypeShortName(int32_t type);
// Accepts a type number, a full or a short name, letter case ignored.
bool parseFileType(const String& text, int32_t& type);

// Read one number byte by byte, most significant first; throw
// LauncherException (message) when the bytes end before all of its own.
uint32_t readUInt32BE(ByteReader& reader, const char* message);
uint16_t readUInt16BE(ByteReader& reader, const char* message);

// The launcher kind byte of a launcher file (9 bytes before the end of its
// payload, which in a signed file lies in front of the certificate table), or
// -1 when it cannot be read.
int32_t launcherKind(const char* path);
// The kind byte of the run's own launcher file, read once per run.
int32_t ownLauncherKind(RunContext& context);

// Append one number to bytes, most significant byte first.
void writeUInt32BE(String& bytes, uint32_t value);
void writeUInt16BE(String& bytes, uint16_t value);

}  // namespace tw

#endif  // TW_PAYLOAD_FILE_LAYOUT_H_
