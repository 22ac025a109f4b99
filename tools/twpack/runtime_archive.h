// A Java runtime folder (a jlink image or a JRE) as one entry of a launcher
// file: the folder read and checked, written as a zip archive that is the
// same bytes for the same folder, and named in the index by the SHA-256 of
// those bytes ("runtime-<64 hex digits>.zip"), so that a launcher knows the
// runtime without hashing it.
#ifndef TW_TOOLS_TWPACK_RUNTIME_ARCHIVE_H_
#define TW_TOOLS_TWPACK_RUNTIME_ARCHIVE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/string.h"
#include "payload/payload_writer.h"
#include "zip_directory.h"
#include "zip_writer.h"

namespace twpack {

// One file or folder of a runtime folder as it goes into the archive.
struct RuntimeMember {
  std::string name;  // relative, "/"-separated, UTF-8; a folder's ends in "/"
  tw::String path;   // where it is read from
  bool folder = false;
  bool executable = false;
  uint64_t size = 0;
};

// The index's limit for the unpacked size (a signed 32-bit number).
inline constexpr uint64_t kMaxUnpackedSize = 0x7FFFFFFF;

// Every member of folder, sorted by name (byte order, so that each folder
// comes before what it holds), for a launcher stub that is a Windows
// program (windowsStub) or not. Throws CommandError (bad input) naming the
// path at fault: a folder that is missing, an entry that is not a plain
// file or folder (a link, a device, a pipe), a name that cannot be
// unpacked everywhere (".", a colon, a device name such as NUL, a name
// ending in a dot or a blank, ...), a runtime without bin/java (Linux) or
// bin/java.exe (Windows) or one of the other platform, more than 2 GiB
// unpacked or more members than a zip file holds.
std::vector<RuntimeMember> scanRuntimeFolder(const tw::String& folder, bool windowsStub);

struct ArchiveSummary {
  std::string sha256;  // of the archive's bytes, 64 lowercase hex digits
  uint32_t fileCount = 0;
  uint32_t unpackedSize = 0;
  uint64_t archiveSize = 0;
};

// Writes the archive of members to sink; progress (when set) is called
// with the bytes read so far and in all. Throws CommandError naming the
// member that cannot be read or changed while it was read.
ArchiveSummary writeRuntimeArchive(const std::vector<RuntimeMember>& members, ZipSink& sink,
                                   const std::function<void(uint64_t, uint64_t)>& progress = {});

// "runtime-" + sha256 + ".zip".
tw::String runtimeEntryName(const std::string& sha256);

// The zip directory of an archive that lies at offset, length bytes long,
// in the file at path (a launcher file's runtime entry, or a zip file of
// its own with offset 0). Throws FormatError.
std::vector<ZipMember> readArchiveDirectory(const tw::String& path, uint64_t offset,
                                            uint64_t length);

// What the index says of a runtime entry.
struct RuntimeEntryFacts {
  tw::String name;
  bool compressed = false;
  uint32_t fileCount = 0;
  uint32_t unpackedSize = 0;
};

// What is wrong with the runtime archive at offset, length bytes long, in
// the file at path, for a launcher whose stub is a Windows program or not:
// a zip directory that does not read, a hash other than the one in the
// name, a file count or size other than the index declares, a runtime of
// the other platform. Empty when nothing is. Reads the whole archive.
std::vector<std::string> runtimeArchiveFaults(const tw::String& path, uint64_t offset,
                                              uint64_t length, const RuntimeEntryFacts& facts,
                                              bool windowsStub);

// Refuses (CommandError, bad input) a runtime archive among files given
// as such (-f FILE -t runtime) that runtimeArchiveFaults finds fault with.
void checkRuntimeFiles(const std::vector<tw::PackedFile>& files, const tw::String& stub);

// Whether a stub is a Windows program (it begins with "MZ"). Throws
// CommandError when it cannot be read.
bool isWindowsStub(const tw::String& stub);

// A runtime folder on its way into a launcher file: checked when made,
// then written as a zip file beside the launcher file, which is removed
// again when the object ends.
class PackedRuntime {
 public:
  // Reads and checks folder (scanRuntimeFolder) for the stub.
  PackedRuntime(const tw::String& folder, const tw::String& stub);
  ~PackedRuntime();
  PackedRuntime(const PackedRuntime&) = delete;
  PackedRuntime& operator=(const PackedRuntime&) = delete;

  // Writes the archive beside output and appends its entry to files, with
  // an id one above the highest there. Throws CommandError when it cannot
  // be written, or when with the stub and the other files the launcher
  // file would grow beyond the index's 2 GiB.
  void addTo(std::vector<tw::PackedFile>& files, const tw::String& output);

 private:
  tw::String folder_;
  tw::String stub_;
  std::vector<RuntimeMember> members_;
  tw::String archive_;  // the written zip file, or empty
};

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_RUNTIME_ARCHIVE_H_
