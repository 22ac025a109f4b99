#include "payload/payload_writer.h"

#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/owning_list.h"
#include "payload/certificate_table.h"
#include "payload/entry_name.h"
#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "platform/system.h"
#include "tags/tag_file.h"

namespace tw {

namespace {

const uint32_t kCopyChunk = 64 * 1024;
// The writes of the launcher file are gathered up to this many bytes: a
// payload of thousands of small entries then costs a few large writes
// instead of two small ones per entry (its bytes and the zeros behind them).
const uint32_t kOutputBufferSize = 1024 * 1024;

[[noreturn]] void fail(const String& path, const String& what) {
  throw LauncherException(path + ": " + what);
}

// The launcher file being written, through a buffer; a write that fails
// ends the packing.
class Output {
 public:
  explicit Output(const String& output) : output_(output) { buffer_.reserve(kOutputBufferSize); }

  // Creates a fresh file beside the output (never one that exists: a
  // planted link there is not followed) and returns its name.
  String create() {
    String partial;
    if (!file_.createBeside(output_, partial).ok()) fail(output_, "cannot create the file");
    return partial;
  }
  void write(const char* bytes, uint32_t count) {
    if (buffer_.size() + count > kOutputBufferSize) flush();
    if (count >= kOutputBufferSize) {
      writeThrough(bytes, count);
    } else {
      buffer_.insert(buffer_.end(), bytes, bytes + count);
    }
  }
  void close() {
    flush();
    if (!file_.close().ok()) fail(output_, "the file cannot be written");
  }
  // A buffer of kCopyChunk bytes for reading the files to copy in.
  char* chunk() {
    if (!chunk_) chunk_.reset(new char[kCopyChunk]);
    return chunk_.get();
  }

 private:
  void flush() {
    if (buffer_.empty()) return;
    writeThrough(buffer_.data(), static_cast<uint32_t>(buffer_.size()));
    buffer_.clear();
  }
  void writeThrough(const char* bytes, uint32_t count) {
    if (!file_.write(bytes, count).ok()) fail(output_, "the file cannot be written");
  }

  const String& output_;
  sys::File file_;
  std::vector<char> buffer_;
  std::unique_ptr<char[]> chunk_;
};

// Appends the whole file at path to out; returns the number of bytes
// written. With endWithLineFeed a file whose last byte is not a line feed
// gets one, so that the tag reader, which reads a last line to its end, stops
// at the end of this file instead of running into the next.
int64_t copyFile(Output& out, const String& path, int64_t position, bool endWithLineFeed = false) {
  sys::File in;
  if (!in.openForReading(path).ok()) fail(path, "cannot open the file for reading");
  char* chunk = out.chunk();
  int64_t copied = 0;
  char last = '\n';
  for (;;) {
    uint32_t got = 0;
    if (!in.read(chunk, kCopyChunk, got).ok()) fail(path, "the file cannot be read");
    if (got == 0) break;
    copied += got;
    if (position + copied > kMaxPayloadPosition) {
      fail(path, "the launcher file would grow beyond 2 GiB");
    }
    out.write(chunk, got);
    last = chunk[got - 1];
    if (got < kCopyChunk) break;  // a short read is the end of the file
  }
  if (endWithLineFeed && last != '\n') {
    out.write("\n", 1);
    ++copied;
  }
  return copied;
}

bool carriesPayload(const String& stub) {
  FileReader in;
  if (!in.open(stub).ok()) return false;
  const uint64_t end = payloadEnd(in, in.size());
  if (end < static_cast<uint64_t>(kTrailerSize) || !in.seek(end - kTrailerSize)) return false;
  try {
    readUInt32BE(in, "");
    return readUInt32BE(in, "") == kPayloadIdentification;
  } catch (const LauncherException&) {
    return false;
  }
}

// A payload added behind a signature breaks it: signing must come last.
bool isSigned(const String& stub) {
  FileReader in;
  CertificateTable table;
  return in.open(stub).ok() && certificateDirectory(in, table);
}

void checkEntryName(const PackedFile& file) {
  if (const char* reason = unsafeEntryNameReason(file.name)) {
    fail(file.path, String("unsafe entry name \"") + file.name + "\": " + reason);
  }
}

bool sameEntry(const FileIndexEntry& read, const FileIndexEntry& written) {
  return read.type() == written.type() && read.id() == written.id() &&
         read.length() == written.length() && read.offset() == written.offset() &&
         read.name() == written.name() && read.compressed() == written.compressed() &&
         read.decompressedFileCount() == written.decompressedFileCount() &&
         read.decompressedSize() == written.decompressedSize();
}

bool sameTags(const TagFile& left, const TagFile& right) {
  const StringList leftNames = left.tagNames();
  const StringList rightNames = right.tagNames();
  if (leftNames.count() != rightNames.count()) return false;
  for (int32_t i = 0; i < leftNames.count(); ++i) {
    const String& name = leftNames.at(i);
    if (rightNames.at(i) != name || left.valueCount(name) != right.valueCount(name)) return false;
    for (int32_t v = 0; v < left.valueCount(name); ++v) {
      if (left.value(name, v) != right.value(name, v)) return false;
    }
  }
  return true;
}

// The tag files as they are on disk; null for the other types.
using DiskTagFiles = std::vector<std::unique_ptr<TagFile>>;

DiskTagFiles parseTagFiles(const std::vector<PackedFile>& files) {
  DiskTagFiles parsed;
  for (const PackedFile& file : files) {
    if (!isTagFileType(file.type)) {
      parsed.emplace_back();
      continue;
    }
    FileReader in;
    if (!in.open(file.path).ok()) fail(file.path, "cannot open the file for reading");
    auto tags = std::make_unique<TagFile>();
    tags->parse(in, file.path, 0, -1);
    parsed.push_back(std::move(tags));
  }
  return parsed;
}

// Reads the new file as the launcher will, tag files included.
void verify(const String& path, const String& output, const OwningList<FileIndexEntry>& written,
            const DiskTagFiles& diskTags) {
  FileIndex index;
  RunContext context;  // of its own: nothing of the check goes to a log
  try {
    index.readIndexOf(context, path, true);
  } catch (const LauncherException& failure) {
    fail(output, "the written file does not read back: " + failure.message());
  }
  bool same = index.payloadFound() && index.entryCount() == written.count();
  for (int32_t i = 0; same && i < written.count(); ++i) {
    same = sameEntry(*index.entryAt(i), *written.get(i));
  }
  if (!same) fail(output, "the written file does not read back as written");
  for (int32_t i = 0; i < written.count(); ++i) {
    const TagFile* embedded = index.entryAt(i)->tagFile();
    const TagFile* onDisk = diskTags[static_cast<size_t>(i)].get();
    if (onDisk && (!embedded || !sameTags(*embedded, *onDisk))) {
      fail(written.get(i)->name(), "the embedded tag file does not read as the file on disk");
    }
  }
}

// Writes the zero bytes that take end up to the next multiple of
// alignment, and returns how many; the file stays within 2 GiB.
int64_t padTo(Output& out, const String& output, int64_t end, uint32_t alignment) {
  const int64_t padding = (alignment - end % alignment) % alignment;
  if (end + padding > kMaxPayloadPosition) {
    fail(output, "the launcher file would grow beyond 2 GiB");
  }
  static const char zeros[kEntryAlignment] = {};
  if (padding > 0) out.write(zeros, static_cast<uint32_t>(padding));
  return padding;
}

// The program image at the start of the file: the stub's bytes as they are,
// or the image given in their place.
struct ProgramImage {
  const String& stub;
  const std::string* bytes;
};

int64_t writeImage(Output& out, const ProgramImage& image) {
  if (!image.bytes) return copyFile(out, image.stub, 0);
  if (static_cast<int64_t>(image.bytes->size()) > kMaxPayloadPosition) {
    fail(image.stub, "the launcher file would grow beyond 2 GiB");
  }
  out.write(image.bytes->data(), static_cast<uint32_t>(image.bytes->size()));
  return static_cast<int64_t>(image.bytes->size());
}

// Appends the bytes a packed file brings with it; returns their number.
int64_t writeContents(Output& out, const PackedFile& file, int64_t position) {
  const auto length = static_cast<int64_t>(file.contents.size());
  if (position + length > kMaxPayloadPosition) {
    fail(file.path, "the launcher file would grow beyond 2 GiB");
  }
  if (length > 0) out.write(file.contents.data(), static_cast<uint32_t>(length));
  return length;
}

// Writes the whole launcher file under a fresh name beside output, which
// is set as soon as the file exists, so that the caller can remove it when
// a later step fails.
void writeAll(String& partial, const String& output, const ProgramImage& image,
              const std::vector<PackedFile>& files, uint8_t kind,
              OwningList<FileIndexEntry>& entries) {
  Output out(output);
  partial = out.create();
  int64_t position = writeImage(out, image);
  for (const PackedFile& file : files) {
    position += padTo(out, output, position, kEntryAlignment);
    const int64_t length = file.hasContents
                               ? writeContents(out, file, position)
                               : copyFile(out, file.path, position, isTagFileType(file.type));
    auto entry = std::make_unique<FileIndexEntry>(file.type, file.id, static_cast<uint32_t>(length),
                                                  static_cast<uint32_t>(position), file.name);
    if (file.compressed) entry->setCompressed(file.decompressedFileCount, file.decompressedSize);
    position += length;
    entries.append(std::move(entry));
  }
  std::vector<const FileIndexEntry*> list;
  int64_t indexSize = kEntryCountSize + kKindByteSize + kTrailerSize;
  for (int32_t i = 0; i < entries.count(); ++i) {
    list.push_back(entries.get(i));
    indexSize += entries.get(i)->encodedSize();
  }
  // Zero bytes in front of the index make the file end on an eight-byte
  // boundary, so that signing adds no padding between the trailer and the
  // certificate table.
  position += padTo(out, output, position + indexSize, kPayloadAlignment);
  String index;
  writeIndex(index, list, kind, static_cast<uint32_t>(position));
  out.write(index.cStr(), index.length());
  out.close();
}

}  // namespace

void writeIndex(String& bytes, const std::vector<const FileIndexEntry*>& entries, uint8_t kind,
                uint32_t indexOffset) {
  writeUInt32BE(bytes, static_cast<uint32_t>(entries.size()));
  for (const FileIndexEntry* entry : entries) entry->writeTo(bytes);
  bytes.append(static_cast<char>(kind));
  writeUInt32BE(bytes, indexOffset);
  writeUInt32BE(bytes, kPayloadIdentification);
}

namespace {

void writeFrom(const String& output, const ProgramImage& image,
               const std::vector<PackedFile>& files, uint8_t kind) {
  const String& stub = image.stub;
  for (const PackedFile& file : files) {
    checkEntryName(file);
    if (file.type < 0 || file.type >= kFileTypeCount) fail(file.path, "invalid file type");
  }
  if (carriesPayload(stub)) fail(stub, "the stub carries a payload already");
  if (isSigned(stub)) {
    fail(stub,
         "the stub is signed, and a payload would break its signature; pack an unsigned "
         "stub and sign the launcher file afterwards");
  }
  const DiskTagFiles diskTags = parseTagFiles(files);

  String partial;
  OwningList<FileIndexEntry> entries;
  try {
    writeAll(partial, output, image, files, kind, entries);
    verify(partial, output, entries, diskTags);
    if (!sys::markExecutable(partial).ok()) fail(output, "cannot make the file executable");
    // What is at output (a file, or a link itself) gives way in one step.
    if (!sys::renameReplacing(partial, output).ok()) fail(output, "cannot create the file");
  } catch (...) {
    if (!partial.empty()) (void)sys::deleteFile(partial);
    throw;
  }
}

}  // namespace

void writeLauncherFile(const String& output, const String& stub,
                       const std::vector<PackedFile>& files, uint8_t kind) {
  writeFrom(output, ProgramImage{stub, nullptr}, files, kind);
}

void writeLauncherFile(const String& output, const String& stub, const std::string& image,
                       const std::vector<PackedFile>& files, uint8_t kind) {
  writeFrom(output, ProgramImage{stub, &image}, files, kind);
}

}  // namespace tw
