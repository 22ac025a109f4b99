/*
 * Reads a zip archive that lies at an offset inside an open file and unpacks its members one by
 * one. open has to succeed first: it takes the end record from the archive's last 22 bytes, walks
 * the central directory and fills members_, stopping at the first entry it refuses. extract then
 * compares a member's local header with what the directory said and streams the data block by
 * block, counting bytes and updating the CRC. Both read through readAt, which keeps positions
 * within the archive. The file is borrowed, not owned.
 */
#include "runtime/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "base/numbers.h"
#include "runtime/member_names.h"

namespace tw {

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kEndRecordSize = 22;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
// Unix file modes in octal: the mask picks the type bits, the next two are its values for a
// regular file and a folder.
constexpr uint32_t kUnixFileType = 0170000;
constexpr uint32_t kUnixRegular = 0100000;
constexpr uint32_t kUnixFolder = 0040000;
constexpr uint32_t kDosFolderAttribute = 0x10;
// Bytes read from the archive, and bytes inflated, per step.
constexpr uint32_t kBlockSize = 256 * 1024;

// Zip fields are little-endian and may lie at odd addresses, so they are put together byte by
// byte.
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

String quoted(const String& name) { return "\"" + name + "\""; }

}  // namespace

bool ZipArchive::readAt(uint64_t position, void* buffer, uint32_t count) const {
  // Subtracting after the first test avoids a sum that could wrap. With length_ 100 and position
  // 90, a count of 20 exceeds the 10 left and is refused. A short read counts as a failure too.
  if (position > length_ || count > length_ - position) return false;
  uint32_t done = 0;
  return file_->readAt(offset_ + position, buffer, count, done).ok() && done == count;
}

// After false, members_ may still hold the entries accepted before the failure, so the result has
// to be checked before members are used.
bool ZipArchive::open(sys::File& file, uint64_t offset, uint32_t length, String& failure) {
  file_ = &file;
  offset_ = offset;
  length_ = length;
  members_.clear();
  unsigned char end[kEndRecordSize];
  // The length test comes first, or the subtraction would wrap. The record has to be the very last
  // 22 bytes, so an archive with a trailing comment is refused.
  if (length < kEndRecordSize || !readAt(length - kEndRecordSize, end, kEndRecordSize) ||
      u32(end) != kEndSignature) {
    failure = "the archive is truncated or not a zip archive (no end record at its end)";
    return false;
  }
  const uint16_t count = u16(end + 10);
  const uint32_t directorySize = u32(end + 12);
  directoryOffset_ = u32(end + 16);
  // One disk only, and the directory has to fill the space up to the end record exactly: with
  // length 1000 and offset 900, its size must be 78. This also bounds the allocation below by the
  // archive's length.
  if (u16(end + 4) != 0 || u16(end + 6) != 0 || u16(end + 8) != count ||
      directoryOffset_ > length - kEndRecordSize ||
      directorySize != length - kEndRecordSize - directoryOffset_) {
    failure = "the archive is truncated or its central directory is misplaced";
    return false;
  }
  std::vector<unsigned char> directory(directorySize);
  if (directorySize > 0 && !readAt(directoryOffset_, directory.data(), directorySize)) {
    failure = "the central directory cannot be read";
    return false;
  }
  uint32_t at = 0;
  for (uint16_t i = 0; i < count; ++i) {
    // at does not pass directorySize, so the difference cannot wrap, and the signature is read
    // only once a whole header is known to fit.
    if (directorySize - at < kCentralHeaderSize || u32(&directory[at]) != kCentralSignature) {
      failure = "the central directory is damaged";
      return false;
    }
    const unsigned char* h = &directory[at];
    ZipMember member;
    const uint16_t madeBy = u16(h + 4);
    const uint16_t flags = u16(h + 8);
    member.method = u16(h + 10);
    member.crc = u32(h + 16);
    member.compressedSize = u32(h + 20);
    member.size = u32(h + 24);
    const uint32_t nameLength = u16(h + 28);
    const uint32_t rest = nameLength + u16(h + 30) + u16(h + 32);
    const uint32_t external = u32(h + 38);
    member.localOffset = u32(h + 42);
    if (directorySize - at - kCentralHeaderSize < rest) {
      failure = "the central directory is damaged";
      return false;
    }
    member.name = String(reinterpret_cast<const char*>(h + kCentralHeaderSize), nameLength);
    at += kCentralHeaderSize + rest;
    // Has to precede the look at the last character below, because it refuses the empty name.
    if (const char* reason = unsafeMemberNameReason(member.name)) {
      failure = "the member " + quoted(member.name) + " is refused: " + reason;
      return false;
    }
    const bool namedFolder = member.name[member.name.length() - 1] == '/';
    bool isFolder = namedFolder;
    // A high byte of 3 marks an entry made on Unix, whose mode sits in the upper 16 bits of the
    // external attributes. A type of 0 is accepted, and the name then decides whether it is a
    // folder.
    if ((madeBy >> 8) == 3) {
      const uint32_t type = (external >> 16) & kUnixFileType;
      if (type != kUnixRegular && type != kUnixFolder && type != 0) {
        failure = "the member " + quoted(member.name) +
                  " is refused: it is neither a file nor a folder (a link or a device)";
        return false;
      }
      if (type == kUnixFolder) isFolder = true;
      member.executable = ((external >> 16) & 0100) != 0;
    } else if ((external & kDosFolderAttribute) != 0) {
      isFolder = true;
    }
    // isFolder starts from the name, so the two differ when the attributes say folder and the name
    // has no slash at its end.
    if (isFolder != namedFolder || (isFolder && member.size != 0)) {
      failure = "the member " + quoted(member.name) + " is refused: its type and its name disagree";
      return false;
    }
    member.isFolder = isFolder;
    if ((flags & kFlagEncrypted) != 0) {
      failure = "the member " + quoted(member.name) + " is encrypted";
      return false;
    }
    if ((flags & kFlagDataDescriptor) != 0) {
      failure = "the member " + quoted(member.name) + " has a data descriptor";
      return false;
    }
    if (member.method != kMethodStored && member.method != kMethodDeflate) {
      failure = "the member " + quoted(member.name) + " uses compression method " +
                decimal(member.method);
      return false;
    }
    if (member.method == kMethodStored && member.compressedSize != member.size) {
      failure = "the member " + quoted(member.name) + " is stored with two different sizes";
      return false;
    }
    // Each test guards the subtraction in the next. The local extra field is not known yet, so
    // extract repeats the check with its length.
    if (member.localOffset > directoryOffset_ ||
        directoryOffset_ - member.localOffset < kLocalHeaderSize + nameLength ||
        directoryOffset_ - member.localOffset - kLocalHeaderSize - nameLength <
            member.compressedSize) {
      failure = "the data of the member " + quoted(member.name) + " lies outside the archive";
      return false;
    }
    members_.push_back(member);
  }
  // Bytes left over after the last counted entry mean that the count and the directory disagree.
  if (at != directorySize) {
    failure = "the central directory is damaged";
    return false;
  }
  return true;
}

// The pointer leads into members_, so another open makes it invalid.
const ZipMember* ZipArchive::find(const String& name) const {
  for (const ZipMember& member : members_) {
    if (member.name == name) return &member;
  }
  return nullptr;
}

// Bytes go to target before the CRC is known, so after false the target may hold part of the
// member or damaged data. written changes only when a block is written; other failures leave the
// caller's value.
bool ZipArchive::extract(const ZipMember& member, sys::File& target,
                         const std::function<void(uint32_t)>& produced, String& failure,
                         sys::Result& written) const {
  const String name = quoted(member.name);
  unsigned char local[kLocalHeaderSize];
  if (!readAt(member.localOffset, local, kLocalHeaderSize) || u32(local) != kLocalSignature) {
    failure = "the local header of the member " + name + " is damaged";
    return false;
  }
  const uint32_t nameLength = u16(local + 26);
  const uint32_t extraLength = u16(local + 28);
  std::vector<char> nameBytes(nameLength);
  if (!readAt(member.localOffset + kLocalHeaderSize, nameBytes.data(), nameLength) ||
      String(nameBytes.data(), nameLength) != member.name || u16(local + 8) != member.method ||
      (u16(local + 6) & (kFlagEncrypted | kFlagDataDescriptor)) != 0) {
    failure = "the local header of the member " + name + " disagrees with the central directory";
    return false;
  }
  // Summed in 64 bits, since an offset near 4 GiB would wrap in 32. The extra length comes from
  // the local header, as it may differ from the directory's.
  const uint64_t dataStart =
      static_cast<uint64_t>(member.localOffset) + kLocalHeaderSize + nameLength + extraLength;
  if (dataStart + member.compressedSize > directoryOffset_) {
    failure = "the data of the member " + name + " lies outside the archive";
    return false;
  }

  z_stream stream{};
  // Negative window bits select raw deflate data, which is what zip members hold, without a zlib
  // header or trailer.
  if (member.method == kMethodDeflate && inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    failure = "the inflater cannot start";
    return false;
  }
  // Ends the inflater on every way out.
  std::unique_ptr<z_stream, void (*)(z_stream*)> guard(
      member.method == kMethodDeflate ? &stream : nullptr, [](z_stream* s) { inflateEnd(s); });

  std::vector<unsigned char> input(
      std::min<uint32_t>(kBlockSize, std::max<uint32_t>(member.compressedSize, 1)));
  std::vector<unsigned char> output(kBlockSize);
  uint32_t consumed = 0;
  uint64_t out = 0;
  uLong crc = crc32(0, nullptr, 0);
  // An empty stored member has nothing to read. An empty deflated one still enters the loop, since
  // its stream carries an end mark.
  bool ended = member.method == kMethodStored && member.compressedSize == 0;
  while (!ended) {
    // A stored member takes a new block each round, a deflated one only when the inflater has used
    // up the last. 600 KiB of data are read as 256, 256 and 88 KiB.
    if (member.method == kMethodStored || stream.avail_in == 0) {
      const uint32_t wanted =
          std::min<uint32_t>(static_cast<uint32_t>(input.size()), member.compressedSize - consumed);
      // With all of its input read, the inflater may still hold output
      // that a full buffer left behind: it is asked once more.
      if (wanted > 0) {
        if (!readAt(dataStart + consumed, input.data(), wanted)) {
          failure = "the data of the member " + name + " cannot be read";
          return false;
        }
        consumed += wanted;
        stream.next_in = input.data();
        stream.avail_in = wanted;
      }
    }
    uint32_t count = 0;
    if (member.method == kMethodStored) {
      std::copy(input.data(), input.data() + stream.avail_in, output.data());
      count = stream.avail_in;
      stream.avail_in = 0;
      ended = consumed == member.compressedSize;
    } else {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      const int status = inflate(&stream, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that no progress was possible in this call. It becomes a failure
      // below when nothing came out and no input is left to read.
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
        failure = "the data of the member " + name + " is damaged (it does not inflate)";
        return false;
      }
      count = static_cast<uint32_t>(output.size()) - stream.avail_out;
      ended = status == Z_STREAM_END;
      if (status == Z_BUF_ERROR && count == 0 && consumed == member.compressedSize) {
        failure = "the data of the member " + name + " ends early";
        return false;
      }
    }
    // Tested before the write, so no byte beyond the declared size reaches the target, however far
    // the data would inflate.
    if (out + count > member.size) {
      failure = "the member " + name + " holds more bytes than it declares (" +
                decimal(member.size) + ")";
      return false;
    }
    out += count;
    // The inflater can take input without giving output yet, so a round may have nothing to write.
    if (count > 0) {
      crc = crc32(crc, output.data(), count);
      written = target.write(output.data(), count);
      if (!written.ok()) {
        failure = "the member " + name + " cannot be written";
        return false;
      }
      if (produced) produced(count);
    }
  }
  if (out != member.size) {
    failure = "the member " + name + " holds fewer bytes than it declares";
    return false;
  }
  // Comes last because the CRC covers the whole member; only a true result vouches for what was
  // written.
  if (static_cast<uint32_t>(crc) != member.crc) {
    failure = "the member " + name + " fails its CRC-32 check";
    return false;
  }
  return true;
}

}  // namespace tw
