// A zip archive written in one pass and always to the same bytes for the
// same members: no data descriptors, no extra fields, no comment, every
// date 1980-01-01 00:00, Unix modes in the external attributes and UTF-8
// names. A file member is deflated (zlib, raw deflate) unless that does not
// make it smaller, and then stored. The caller gives the members in the
// order they are to have.
#ifndef TW_TOOLS_TWPACK_ZIP_WRITER_H_
#define TW_TOOLS_TWPACK_ZIP_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace twpack {

// Where the archive's bytes go, in order. Throws on a failed write.
class ZipSink {
 public:
  virtual ~ZipSink() = default;
  virtual void write(const char* bytes, size_t count) = 0;
};

// The bytes of one file member. Read to its end once; a member that is
// stored is read a second time after restart(). Throws on a failed read.
class MemberSource {
 public:
  virtual ~MemberSource() = default;
  // Up to capacity bytes; 0 at the end.
  virtual size_t read(char* buffer, size_t capacity) = 0;
  virtual void restart() = 0;
};

// What the zip format itself cannot hold, or a source that changed while
// it was read: thrown by the writer as FormatError (image/byte_io.h).

class ZipWriter {
 public:
  static constexpr uint32_t kRegularFileMode = 0100644;
  static constexpr uint32_t kExecutableFileMode = 0100755;
  static constexpr uint32_t kFolderMode = 040755;
  static constexpr size_t kMaxMembers = 0xFFFF;

  // level: zlib's compression level (Z_DEFAULT_COMPRESSION is -1).
  explicit ZipWriter(ZipSink& sink, int level = -1);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // A folder member; name ends in '/'.
  void addFolder(const std::string& name);
  // A file member of size bytes. The source must give exactly that many,
  // and the same bytes again when it is read a second time.
  void addFile(const std::string& name, bool executable, uint64_t size, MemberSource& source);
  // The central directory and its end record; nothing may be added after.
  void finish();

  // Bytes given to the sink so far.
  uint64_t written() const { return written_; }
  // Bytes read from the sources so far (a stored member's second reading
  // not counted).
  uint64_t consumed() const { return consumed_; }
  // Called with consumed() after every piece read, for a progress display.
  void setProgress(std::function<void(uint64_t)> progress) { progress_ = std::move(progress); }

 private:
  struct Member {
    std::string name;
    uint16_t method;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;
    uint32_t mode;
    uint32_t offset;
  };
  class Deflater;

  // The fields a member's local header and its central directory record
  // share, from the version needed to the extra field's length.
  static void appendSharedFields(std::string& out, const Member& member);
  void emit(const char* bytes, size_t count);
  void emit(const std::string& bytes) { emit(bytes.data(), bytes.size()); }
  void addMember(Member member, const std::string& data, MemberSource* storedSource);
  uint32_t offsetOfNext() const;

  ZipSink& sink_;
  std::unique_ptr<Deflater> deflater_;
  std::vector<Member> members_;
  uint64_t written_ = 0;
  uint64_t consumed_ = 0;
  std::function<void(uint64_t)> progress_;
  bool finished_ = false;
};

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_ZIP_WRITER_H_
