/*
 * Writes a zip archive front to back into a sink, with no seeking back to patch a header. That is
 * why addFile reads its source to the end first: checksum and both sizes must be known before the
 * local header goes out. addFolder and addFile both end in addMember, which emits header and data
 * and remembers the member. finish turns the remembered members into the central directory and the
 * end record. Bytes reach the sink through emit, whose running count supplies the offsets.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <limits>

#include "image/byte_io.h"

namespace twpack {

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kMadeByUnix = 0x031E;  // Unix, format 3.0
constexpr uint16_t kUtf8NamesFlag = 0x0800;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// The day is in the low five bits, the month above it and the years since 1980 from bit 9 on: 32 +
// 1 = 0x0021.
constexpr uint16_t kDate1980 = (1 << 5) | 1;  // 1980-01-01; the time is 00:00
constexpr size_t kPiece = 64 * 1024;

uint16_t versionNeeded(uint16_t method) { return method == kDeflated ? 20 : 10; }

}  // namespace

// One raw deflate stream per member, reset between them.
class ZipWriter::Deflater {
 public:
  explicit Deflater(int level) {
    // The negative window size asks zlib for a bare deflate stream without its own header and
    // trailer, as zip members need.
    if (deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw FormatError("the compressor cannot start");
    }
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void reset() { deflateReset(&stream_); }
  // Deflates count bytes onto out; last ends the stream.
  void feed(const char* bytes, size_t count, bool last, std::string& out) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    stream_.avail_in = static_cast<uInt>(count);
    char buffer[kPiece];
    int answer = Z_OK;
    // A full output buffer may mean that more is waiting, so the loop goes on until a call leaves
    // room. For the last piece it also waits for Z_STREAM_END, since without the final block the
    // member could not be unpacked.
    do {
      stream_.next_out = reinterpret_cast<Bytef*>(buffer);
      stream_.avail_out = sizeof buffer;
      answer = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
      if (answer == Z_STREAM_ERROR) throw FormatError("the compressor failed");
      out.append(buffer, sizeof buffer - stream_.avail_out);
    } while (stream_.avail_out == 0 || (last && answer != Z_STREAM_END));
  }

 private:
  z_stream stream_{};
};

ZipWriter::ZipWriter(ZipSink& sink, int level)
    : sink_(sink), deflater_(std::make_unique<Deflater>(level)) {}

// Defined here because the header merely declares Deflater, and unique_ptr needs the complete type
// to delete it.
ZipWriter::~ZipWriter() = default;

void ZipWriter::emit(const char* bytes, size_t count) {
  // Checked before the write, so written_ always fits 32 bits and the casts of offsets and sizes
  // to uint32_t lose nothing.
  if (written_ + count > std::numeric_limits<uint32_t>::max()) {
    throw FormatError(
        "the archive would grow beyond 4 GiB, which a zip file without zip64 "
        "cannot hold");
  }
  sink_.write(bytes, count);
  written_ += count;
}

void ZipWriter::appendSharedFields(std::string& out, const Member& member) {
  append16(out, versionNeeded(member.method));
  append16(out, kUtf8NamesFlag);
  append16(out, member.method);
  append16(out, 0);  // time
  append16(out, kDate1980);
  append32(out, member.crc);
  append32(out, member.compressedSize);
  append32(out, member.size);
  append16(out, static_cast<uint16_t>(member.name.size()));
  append16(out, 0);  // extra field length
}

uint32_t ZipWriter::offsetOfNext() const { return static_cast<uint32_t>(written_); }

void ZipWriter::addMember(Member member, const std::string& data, MemberSource* storedSource) {
  if (finished_) throw FormatError("the archive is finished already");
  if (members_.size() >= kMaxMembers) {
    throw FormatError(
        "more than 65535 files and folders, which a zip file without zip64 "
        "cannot hold");
  }
  if (member.name.empty() || member.name.size() > 0xFFFF) {
    throw FormatError("the member name \"" + member.name + "\" cannot be stored");
  }
  // Taken before the header is emitted, because the directory must point at the local header's
  // signature.
  member.offset = offsetOfNext();
  std::string header;
  append32(header, kLocalSignature);
  appendSharedFields(header, member);
  header += member.name;
  emit(header);
  if (!storedSource) {
    emit(data);
  } else {
    // The stored bytes come from the source again, checked against the
    // first reading.
    storedSource->restart();
    char buffer[kPiece];
    uint64_t copied = 0;
    uLong crc = crc32(0, nullptr, 0);
    for (;;) {
      const size_t got = storedSource->read(buffer, sizeof buffer);
      if (got == 0) break;
      copied += got;
      // Leaves before the surplus is emitted; copied stays above member.size, so the check after
      // the loop throws.
      if (copied > member.size) break;
      crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(got));
      emit(buffer, got);
    }
    if (copied != member.size || crc != member.crc) {
      throw FormatError("the file changed while it was packed");
    }
  }
  // Recorded once all its bytes are out, so a member that failed midway does not get into the
  // directory.
  members_.push_back(std::move(member));
}

void ZipWriter::addFolder(const std::string& name) {
  if (name.empty() || name.back() != '/') throw FormatError("a folder name must end in '/'");
  addMember(Member{name, kStored, 0, 0, 0, kFolderMode, 0}, "", nullptr);
}

void ZipWriter::addFile(const std::string& name, bool executable, uint64_t size,
                        MemberSource& source) {
  if (size > std::numeric_limits<uint32_t>::max()) {
    throw FormatError("a file of 4 GiB or more cannot go into a zip file without zip64");
  }
  // One reading: the checksum, and the deflated bytes for as long as they
  // stay below the file's own size (beyond it the member is stored).
  deflater_->reset();
  std::string deflated;
  bool deflating = true;
  uLong crc = crc32(0, nullptr, 0);
  uint64_t read = 0;
  char buffer[kPiece];
  for (;;) {
    const size_t got = source.read(buffer, sizeof buffer);
    read += got;
    // Stops at the first surplus byte rather than reading an overlong source to its end.
    if (read > size) throw FormatError("the file changed while it was packed");
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(got));
    if (deflating) {
      // The read that returns 0 carries no bytes but ends the deflate stream.
      deflater_->feed(buffer, got, got == 0, deflated);
      // A tie counts as no gain. An empty file ends up stored too: its deflate stream takes 2
      // bytes, which is not below 0.
      if (deflated.size() >= size) {
        deflating = false;
        // Swapping with an empty string frees the buffer, whereas clear() would usually keep its
        // capacity. The unfinished stream does no harm, as the next addFile resets it.
        std::string().swap(deflated);
      }
    }
    consumed_ += got;
    if (progress_ && got > 0) progress_(consumed_);
    if (got == 0) break;
  }
  if (read != size) throw FormatError("the file changed while it was packed");
  const uint32_t mode = executable ? kExecutableFileMode : kRegularFileMode;
  Member member{name,
                kStored,
                static_cast<uint32_t>(crc),
                static_cast<uint32_t>(size),
                static_cast<uint32_t>(size),
                mode,
                0};
  if (deflating) {
    member.method = kDeflated;
    member.compressedSize = static_cast<uint32_t>(deflated.size());
    addMember(std::move(member), deflated, nullptr);
  } else {
    addMember(std::move(member), "", &source);
  }
}

void ZipWriter::finish() {
  if (finished_) return;
  // The directory begins where the last member ended, so this must be read before the directory is
  // emitted.
  const uint32_t start = offsetOfNext();
  std::string directory;
  for (const Member& member : members_) {
    append32(directory, kCentralSignature);
    append16(directory, kMadeByUnix);
    appendSharedFields(directory, member);
    append16(directory, 0);  // comment length
    append16(directory, 0);  // disk number
    append16(directory, 0);  // internal attributes
    // The Unix mode sits in the upper 16 bits of the external attributes: 0100644 is 0x81A4 and
    // becomes 0x81A40000.
    append32(directory, member.mode << 16);
    append32(directory, member.offset);
    directory += member.name;
  }
  emit(directory);
  std::string end;
  append32(end, kEndSignature);
  append16(end, 0);  // this disk
  append16(end, 0);  // the disk of the central directory
  // addMember refuses members beyond kMaxMembers, so the count fits 16 bits.
  append16(end, static_cast<uint16_t>(members_.size()));
  append16(end, static_cast<uint16_t>(members_.size()));
  append32(end, static_cast<uint32_t>(directory.size()));
  append32(end, start);
  append16(end, 0);  // comment length
  emit(end);
  finished_ = true;
}

}  // namespace twpack
