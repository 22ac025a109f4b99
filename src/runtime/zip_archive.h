// A zip archive that lies inside a larger file (a runtime entry of the
// launcher file): its central directory read and checked, and its members'
// bytes inflated one at a time, each checked against its size and CRC-32.
// Only what a runtime archive may hold is read: no zip64, no encryption,
// no data descriptors, methods stored and deflate.
#ifndef TW_RUNTIME_ZIP_ARCHIVE_H_
#define TW_RUNTIME_ZIP_ARCHIVE_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "base/string.h"
#include "platform/system.h"

namespace tw {

struct ZipMember {
  String name;  // as stored, "/" between parts; a folder's ends in "/"
  bool isFolder = false;
  bool executable = false;  // a Unix mode with an execute bit for its owner
  uint16_t method = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint32_t localOffset = 0;
};

class ZipArchive {
 public:
  // Reads the central directory of the archive at [offset, offset +
  // length) of file, which must stay open while this object is used.
  // False, with the reason in failure, when it is damaged, holds what a
  // runtime archive may not (links, devices, other methods, encryption)
  // or a member whose name is unsafe (member_names.h).
  bool open(sys::File& file, uint64_t offset, uint32_t length, String& failure);

  const std::vector<ZipMember>& members() const { return members_; }
  // The member of that exact name, or null.
  const ZipMember* find(const String& name) const;

  // Writes member's bytes to target, which is open for writing, calling
  // produced with the count of each block written. Stops with a failure
  // as soon as more bytes come out than the member declares, when its
  // data ends early, and when its CRC-32 differs. A failed write is kept
  // in written (a full disk: kErrorDiskFull) and failure names it too.
  bool extract(const ZipMember& member, sys::File& target,
               const std::function<void(uint32_t)>& produced, String& failure,
               sys::Result& written) const;

 private:
  bool readAt(uint64_t position, void* buffer, uint32_t count) const;

  sys::File* file_ = nullptr;
  uint64_t offset_ = 0;
  uint32_t length_ = 0;
  uint32_t directoryOffset_ = 0;  // where the data of the members ends
  std::vector<ZipMember> members_;
};

}  // namespace tw

#endif  // TW_RUNTIME_ZIP_ARCHIVE_H_
