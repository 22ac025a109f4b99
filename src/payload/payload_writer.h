// The writing side of the payload layout: turns a launcher stub and a list
// of files into a launcher file that carries them.
#ifndef TW_PAYLOAD_PAYLOAD_WRITER_H_
#define TW_PAYLOAD_PAYLOAD_WRITER_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/string.h"
#include "payload/file_index_entry.h"

namespace tw {

// A file to embed and how its index entry describes it.
struct PackedFile {
  String path;
  int32_t type = 0;
  int32_t id = 0;
  String name;  // as stored in the index
  bool compressed = false;
  uint32_t decompressedFileCount = 0;
  uint32_t decompressedSize = 0;
  // With hasContents, these bytes are stored instead of the file at path,
  // which still names the entry in messages (the packer's converted splash).
  bool hasContents = false;
  std::string contents;
};

// Appends the entry count, the entries, the kind byte and the trailer naming
// indexOffset, the position at which the index begins.
void writeIndex(String& bytes, const std::vector<const FileIndexEntry*>& entries, uint8_t kind,
                uint32_t indexOffset);

// Writes output: the stub's bytes, the files each from a multiple of
// kEntryAlignment on (zero bytes between them), the index, the kind byte
// and the trailer. The result is read back and compared before it
// replaces output, so a file that the launcher could not read is never
// left behind. Throws LauncherException with a message that names the file
// at fault: an input that cannot be read, an unsafe entry name, a stub that
// carries a payload already, a tag file that does not parse, a payload
// beyond 2 GiB, or an output that cannot be written.
void writeLauncherFile(const String& output, const String& stub,
                       const std::vector<PackedFile>& files, uint8_t kind);
// The same with the program image given as bytes, the stub as the packer
// changed it; stub names it in messages.
void writeLauncherFile(const String& output, const String& stub, const std::string& image,
                       const std::vector<PackedFile>& files, uint8_t kind);

}  // namespace tw

#endif  // TW_PAYLOAD_PAYLOAD_WRITER_H_
