/*
 * Turns a folder holding a Java runtime into one zip entry of a launcher's payload, and checks
 * runtime archives that already exist. PackedRuntime scans the folder when it is constructed;
 * addTo then streams the sorted members through ZipWriter, HashingSink and FileSink into a file
 * beside the output, and appends an entry named by the archive's SHA-256. runtimeArchiveFaults
 * works from the other end, reading a stretch of a file and comparing it with what its index entry
 * declares. Bad input is handed to inputError, which the code counts on not to return.
 */
#include "runtime_archive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "base/paths.h"
#include "base/utf8.h"
#include "command_line.h"
#include "image/byte_io.h"
#include "payload/entry_name.h"
#include "payload/file_layout.h"
#include "platform/file_kind.h"
#include "platform/system.h"
#include "sha256.h"

namespace twpack {

namespace {

// A name of the file system as UTF-8: as it is when it is UTF-8 already,
// otherwise read in the ANSI code page (a Windows name that the system
// gave in it). Empty when neither reads.
std::string utf8Name(const tw::String& name) {
  if (tw::isValidUtf8(name.str())) return name.str();
  std::u16string wide;
  if (!tw::sys::fromAnsiCodePage(name, wide)) return "";
  bool lossless = true;
  const std::string utf8 = tw::utf8FromUtf16(wide, &lossless);
  // A conversion that lost something counts as unreadable, so the caller refuses the name instead
  // of packing a changed one.
  return lossless ? utf8 : "";
}

// Walks a folder tree depth first and appends a RuntimeMember for each file and folder to the
// caller's vector. One object serves one tree, because total_ keeps adding up across the
// recursion.
class FolderScan {
 public:
  explicit FolderScan(std::vector<RuntimeMember>& members) : members_(members) {}

  // folder is the path on disk, prefix the matching name inside the archive: empty at the top,
  // otherwise ending in "/".
  void scan(const tw::String& folder, const std::string& prefix) {
    tw::sys::DirectoryListing listing;
    tw::sys::DirectoryEntry entry;
    tw::sys::Result listed =
        listing.open(tw::joinPath(folder, "*"), entry, tw::sys::DirectoryListing::kNamesAndKinds);
    if (!listed.ok()) inputError(folder + ": the folder cannot be read");
    std::vector<tw::String> names;
    // open has already filled entry with the first name, so the body runs before next is called.
    for (; listed.ok(); listed = listing.next(entry)) {
      if (!tw::isDotEntry(entry.name)) names.push_back(entry.name);
    }
    // Any failure ends the loop, but only this code means the listing was complete. Without the
    // test, a listing broken off halfway would give an archive that silently lacks files.
    if (listed.code() != tw::sys::kErrorNoMoreFiles) {
      inputError(folder + ": the folder cannot be read to its end");
    }
    // Closed before the recursion, with the names kept in the vector, so nested folders do not
    // each hold a listing open.
    listing.close();
    for (const tw::String& name : names) add(tw::joinPath(folder, name), name, prefix);
  }

 private:
  void add(const tw::String& path, const tw::String& name, const std::string& prefix) {
    if (const char* reason = tw::unsafeEntryNameReason(name)) {
      inputError(path + ": the name cannot be unpacked on every system: " + tw::String(reason));
    }
    const std::string utf8 = utf8Name(name);
    if (utf8.empty()) inputError(path + ": the name is not valid text");
    tw::sys::FileFacts facts;
    if (!tw::sys::fileFacts(path, facts).ok()) inputError(path + ": cannot be examined");
    RuntimeMember member;
    member.path = path;
    // Links are refused, not followed, so a link back to a parent folder cannot make the recursion
    // endless. The kLink case has no break because inputError does not come back.
    switch (facts.kind) {
      case tw::sys::FileKind::kFile:
        member.name = prefix + utf8;
        member.size = facts.size;
        member.executable = facts.executable;
        // Added up in 64 bits and tested after each file, so the scan stops at the first file that
        // passes the limit, before anything is packed.
        total_ += facts.size;
        if (total_ > kMaxUnpackedSize) {
          inputError(path +
                     ": the runtime folder holds more than 2 GiB, beyond what a launcher "
                     "file's index can describe");
        }
        break;
      case tw::sys::FileKind::kFolder:
        member.name = prefix + utf8 + "/";
        member.folder = true;
        break;
      case tw::sys::FileKind::kLink:
        inputError(path +
                   ": a symbolic link; a runtime folder may hold plain files and folders only");
      case tw::sys::FileKind::kOther:
        inputError(path +
                   ": not a plain file (a device, a pipe or a socket); a runtime folder "
                   "may hold plain files and folders only");
    }
    // Folders count too, as each becomes a member of the zip. Testing before the push keeps the
    // vector at kMaxMembers or fewer.
    if (members_.size() >= ZipWriter::kMaxMembers) {
      inputError(path + ": the runtime folder holds more than 65535 files and folders");
    }
    members_.push_back(member);
    // The folder's own name is the prefix for its contents: "lib/" leads to "lib/server/", and
    // that to "lib/server/x". The local member is used because the recursion may reallocate
    // members_.
    if (member.folder) scan(path, member.name);
  }

  std::vector<RuntimeMember>& members_;
  uint64_t total_ = 0;
};

// Compares the full archive name exactly, including case, so "bin/Java" does not count as
// "bin/java".
bool holdsFile(const std::vector<RuntimeMember>& members, const std::string& name) {
  return std::any_of(members.begin(), members.end(), [&name](const RuntimeMember& member) {
    return !member.folder && member.name == name;
  });
}

// Demands the java program that the stub's platform needs; the other one only selects the message.
// A folder holding both passes for either stub.
void checkPlatform(const tw::String& folder, const std::vector<RuntimeMember>& members,
                   bool windowsStub) {
  const bool linuxJava = holdsFile(members, "bin/java");
  const bool windowsJava = holdsFile(members, "bin/java.exe");
  if (windowsStub && !windowsJava) {
    inputError(folder + (linuxJava ? tw::String(": a Linux runtime (bin/java without "
                                                "bin/java.exe) cannot go into a Windows stub")
                                   : tw::String(": no bin/java.exe, so it is no Java runtime "
                                                "for a Windows stub")));
  }
  if (!windowsStub && !linuxJava) {
    inputError(folder + (windowsJava ? tw::String(": a Windows runtime (bin/java.exe without "
                                                  "bin/java) cannot go into a Linux stub")
                                     : tw::String(": no bin/java, so it is no Java runtime for "
                                                  "a Linux stub")));
  }
}

// A member's file, read in pieces; a failed read ends the packing.
class FileSource : public MemberSource {
 public:
  explicit FileSource(const tw::String& path) : path_(path) { open(); }
  size_t read(char* buffer, size_t capacity) override {
    uint32_t got = 0;
    if (!file_.read(buffer, static_cast<uint32_t>(capacity), got).ok()) {
      inputError(path_ + ": the file cannot be read");
    }
    return got;
  }
  void restart() override {
    // Drops the open file and opens it anew, so that the next read starts at the first byte again.
    file_.discard();
    open();
  }

 private:
  void open() {
    if (!file_.openForReading(path_).ok()) inputError(path_ + ": cannot open the file for reading");
  }
  // Only a reference, so the string must outlive the source. In writeRuntimeArchive it belongs to
  // the members vector.
  const tw::String& path_;
  tw::sys::File file_;
};

// Passes the bytes on and hashes them.
class HashingSink : public ZipSink {
 public:
  // The hash covers the bytes in the order they are passed on, so it equals the hash of the
  // finished file only while nothing is rewritten afterwards.
  explicit HashingSink(ZipSink& next) : next_(next) {}
  void write(const char* bytes, size_t count) override {
    hash_.update(bytes, count);
    next_.write(bytes, count);
  }
  Sha256& hash() { return hash_; }

 private:
  ZipSink& next_;
  Sha256 hash_;
};

// Borrows the open file and its path; both must outlive the sink, and the caller closes the file.
class FileSink : public ZipSink {
 public:
  FileSink(tw::sys::File& file, const tw::String& path) : file_(file), path_(path) {}
  void write(const char* bytes, size_t count) override {
    if (!file_.write(bytes, static_cast<uint32_t>(count)).ok()) {
      inputError(path_ + ": the runtime archive cannot be written");
    }
  }

 private:
  tw::sys::File& file_;
  const tw::String& path_;
};

// Progress lines on standard error, once packing has taken more than a
// second, then about every two seconds.
class ProgressLines {
 public:
  explicit ProgressLines(const tw::String& folder)
      : folder_(folder), start_(Clock::now()), next_(start_ + std::chrono::seconds(1)) {}
  // Started at 0 s, a call at 0.5 s prints nothing, one at 1.2 s prints and moves next_ to 3.2 s.
  // Shifting by 20 turns bytes into whole MiB.
  void show(uint64_t done, uint64_t total) {
    const Clock::time_point now = Clock::now();
    if (now < next_) return;
    next_ = now + std::chrono::seconds(2);
    shown_ = true;
    std::fprintf(stderr, "twpack: packing the runtime %s: %llu of %llu MiB\n", folder_.cStr(),
                 static_cast<unsigned long long>(done >> 20),
                 static_cast<unsigned long long>(total >> 20));
  }
  void finish(uint64_t archiveSize) {
    // A packing quick enough to show no progress line gets no closing line either.
    if (!shown_) return;
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    std::fprintf(stderr, "twpack: packed the runtime %s into %llu KiB in %.1f s\n", folder_.cStr(),
                 static_cast<unsigned long long>(archiveSize >> 10), seconds);
  }

 private:
  using Clock = std::chrono::steady_clock;
  const tw::String& folder_;
  // Must stay declared before next_, whose initial value is computed from it.
  Clock::time_point start_;
  Clock::time_point next_;
  bool shown_ = false;
};

// Returns 0 when the file cannot be opened or measured, which callers cannot tell from an empty
// file.
uint64_t sizeOf(const tw::String& path) {
  tw::sys::File in;
  uint64_t size = 0;
  if (!in.openForReading(path).ok() || !in.size(size).ok()) return 0;
  return size;
}

}  // namespace

std::vector<RuntimeMember> scanRuntimeFolder(const tw::String& folder, bool windowsStub) {
  if (!tw::sys::isDirectory(folder)) inputError(folder + ": no such runtime folder");
  std::vector<RuntimeMember> members;
  FolderScan(members).scan(folder, "");
  // Sorting by name makes the archive's order, and so its hash, independent of the order in which
  // the system lists a folder. A folder still precedes its contents, as "bin/" is a prefix of
  // "bin/java" and sorts first.
  std::sort(members.begin(), members.end(),
            [](const RuntimeMember& a, const RuntimeMember& b) { return a.name < b.name; });
  checkPlatform(folder, members, windowsStub);
  return members;
}

ArchiveSummary writeRuntimeArchive(const std::vector<RuntimeMember>& members, ZipSink& sink,
                                   const std::function<void(uint64_t, uint64_t)>& progress) {
  ArchiveSummary summary;
  uint64_t total = 0;
  for (const RuntimeMember& member : members) total += member.size;
  HashingSink hashing(sink);
  ZipWriter zip(hashing);
  // An empty function installs no callback. The lambda holds progress by reference, which is
  // enough because zip does not outlive this call.
  if (progress) zip.setProgress([&progress, total](uint64_t done) { progress(done, total); });
  for (const RuntimeMember& member : members) {
    try {
      if (member.folder) {
        zip.addFolder(member.name);
      } else {
        FileSource source(member.path);
        zip.addFile(member.name, member.executable, member.size, source);
        ++summary.fileCount;
      }
    } catch (const FormatError& fault) {
      // A FormatError knows only its reason, so it is caught per member to put the path of the
      // offending file in the message.
      inputError(member.path + ": " + tw::String(fault.reason()));
    }
  }
  try {
    zip.finish();
  } catch (const FormatError& fault) {
    inputError(tw::String(fault.reason()));
  }
  summary.unpackedSize = static_cast<uint32_t>(zip.consumed());
  summary.archiveSize = zip.written();
  // Taken after zip.finish(), so whatever finish still writes is part of the hash.
  summary.sha256 = Sha256::hex(hashing.hash().finish());
  return summary;
}

tw::String runtimeEntryName(const std::string& sha256) {
  return tw::String("runtime-" + sha256 + ".zip");
}

// Reads the zip directory of an archive that occupies length bytes from offset, which lets it lie
// inside a larger file. Throws FormatError instead of calling inputError, leaving the caller to
// decide how to report it.
std::vector<ZipMember> readArchiveDirectory(const tw::String& path, uint64_t offset,
                                            uint64_t length) {
  tw::sys::File in;
  if (!in.openForReading(path).ok()) throw FormatError("it cannot be opened");
  const ArchiveReader read = [&in, offset, length](uint64_t at, uint32_t count) {
    std::string bytes;
    // Must come before length - at below, which is unsigned and would wrap to a huge count.
    if (at > length) return bytes;
    // Cuts the request at the archive's end: with offset 1000 and length 500, 100 bytes asked for
    // at 480 become 20 bytes read from file position 1480.
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(count, length - at)));
    uint32_t done = 0;
    if (!bytes.empty() &&
        !in.readAt(offset + at, bytes.data(), static_cast<uint32_t>(bytes.size()), done).ok()) {
      done = 0;
    }
    // A failed read gives an empty string and a short one a shorter string, so the size tells the
    // reader how much arrived.
    bytes.resize(done);
    return bytes;
  };
  return readZipDirectory(read, length);
}

std::vector<std::string> runtimeArchiveFaults(const tw::String& path, uint64_t offset,
                                              uint64_t length, const RuntimeEntryFacts& facts,
                                              bool windowsStub) {
  std::vector<std::string> faults;
  RuntimeContents contents;
  try {
    contents = runtimeContents(readArchiveDirectory(path, offset, length));
  } catch (const FormatError& fault) {
    faults.push_back("its zip directory does not read: " + fault.reason());
    // The later checks need the contents, so an unreadable directory is reported alone; the other
    // faults are gathered together.
    return faults;
  }
  const std::string name = facts.name.str();
  const std::string prefix = "runtime-";
  // The name must have 8 + 64 + 4 = 76 characters and start with the prefix for its digits to be
  // compared. Other names skip the hashing.
  if (name.size() == prefix.size() + 64 + 4 && name.compare(0, prefix.size(), prefix) == 0) {
    tw::sys::File in;
    Sha256 hash;
    std::string piece(64 * 1024, '\0');
    uint64_t done = 0;
    bool read = in.openForReading(path).ok();
    while (read && done < length) {
      const auto count = static_cast<uint32_t>(std::min<uint64_t>(piece.size(), length - done));
      uint32_t got = 0;
      // A short read counts as a failure. Otherwise a file that ends early would keep returning 0
      // bytes and the loop would not end.
      read = in.readAt(offset + done, piece.data(), count, got).ok() && got == count;
      hash.update(piece.data(), got);
      done += got;
    }
    const std::string digest = Sha256::hex(hash.finish());
    // After a failed read the digest covers only part of the archive, so it is not compared.
    if (!read) {
      faults.push_back("it cannot be read to its end");
    } else if (digest != name.substr(prefix.size(), 64)) {
      faults.push_back("its SHA-256 is " + digest + ", not the one in its name");
    }
  }
  // The index's count and size are compared only for an entry marked compressed.
  if (facts.compressed &&
      (contents.fileCount != facts.fileCount || contents.unpackedSize != facts.unpackedSize)) {
    faults.push_back("the index declares " + std::to_string(facts.fileCount) + " files of " +
                     std::to_string(facts.unpackedSize) + " bytes, the archive holds " +
                     std::to_string(contents.fileCount) + " files of " +
                     std::to_string(contents.unpackedSize) + " bytes");
  }
  if (windowsStub && !contents.windowsJava) {
    faults.push_back("a runtime without bin/java.exe (" + runtimePlatform(contents) +
                     ") in a Windows launcher, which skips it");
  }
  if (!windowsStub && !contents.linuxJava) {
    faults.push_back("a runtime without bin/java (" + runtimePlatform(contents) +
                     ") in a Linux launcher, which skips it");
  }
  return faults;
}

void checkRuntimeFiles(const std::vector<tw::PackedFile>& files, const tw::String& stub) {
  bool windowsStub = false;
  bool stubRead = false;
  for (const tw::PackedFile& file : files) {
    if (file.type != tw::kRuntimeArchive) continue;
    // The stub is looked at once, at the first runtime entry; a payload without one does not open
    // it here.
    if (!stubRead) windowsStub = isWindowsStub(stub);
    stubRead = true;
    const RuntimeEntryFacts facts{file.name, file.compressed, file.decompressedFileCount,
                                  file.decompressedSize};
    const std::vector<std::string> faults =
        runtimeArchiveFaults(file.path, 0, sizeOf(file.path), facts, windowsStub);
    // Stops at the first fault of the first bad archive.
    if (!faults.empty()) inputError(file.path + ": " + tw::String(faults.front()));
  }
}

bool isWindowsStub(const tw::String& stub) {
  tw::sys::File in;
  char magic[2] = {};
  uint32_t done = 0;
  if (!in.openForReading(stub).ok()) inputError("cannot read the launcher stub " + stub);
  // Windows programs begin with the bytes "MZ". A stub that opens but is shorter than two bytes,
  // or fails to read, counts as not Windows.
  return in.readAt(0, magic, 2, done).ok() && done == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

// Scanning here reports a bad folder before any archive is created. The scan uses the parameters,
// not the fields, so it does not depend on the order the fields are declared in.
PackedRuntime::PackedRuntime(const tw::String& folder, const tw::String& stub)
    : folder_(folder), stub_(stub), members_(scanRuntimeFolder(folder, isWindowsStub(stub))) {}

// Deletes the archive that addTo created. The entry in files refers to it by path, so this object
// must live until the payload has been written.
PackedRuntime::~PackedRuntime() {
  if (!archive_.empty()) (void)tw::sys::deleteFile(archive_);
}

void PackedRuntime::addTo(std::vector<tw::PackedFile>& files, const tw::String& output) {
  tw::sys::File file;
  if (!file.createBeside(output, archive_).ok()) {
    // Cleared so that the destructor does not try to delete a file that was not created.
    archive_ = tw::String();
    inputError(output + ": cannot create the runtime archive beside it");
  }
  ProgressLines lines(folder_);
  FileSink sink(file, archive_);
  const ArchiveSummary summary = writeRuntimeArchive(
      members_, sink, [&lines](uint64_t done, uint64_t total) { lines.show(done, total); });
  // Closed before the entry is handed on, so that the archive is complete when it is read by path;
  // an error that shows only on closing is caught too.
  if (!file.close().ok()) inputError(archive_ + ": the runtime archive cannot be written");
  lines.finish(summary.archiveSize);

  // The payload writer refuses a launcher file beyond the limit as well,
  // but would name the archive's passing file name; this names the folder.
  uint64_t launcherSize = sizeOf(stub_) + summary.archiveSize;
  // Starting at -1 gives the runtime id 0 in an empty payload; after ids 0, 1 and 5 it gets 6.
  int32_t id = -1;
  for (const tw::PackedFile& packed : files) {
    launcherSize += sizeOf(packed.path);
    id = std::max(id, packed.id);
  }
  if (launcherSize > static_cast<uint64_t>(tw::kMaxPayloadPosition)) {
    inputError(folder_ + ": with its archive of " +
               tw::String(std::to_string(summary.archiveSize)) +
               " bytes the launcher file would grow beyond 2 GiB, which its index cannot address");
  }
  tw::PackedFile entry;
  entry.path = archive_;
  entry.type = tw::kRuntimeArchive;
  entry.id = id + 1;
  entry.name = runtimeEntryName(summary.sha256);
  entry.compressed = true;
  entry.decompressedFileCount = summary.fileCount;
  entry.decompressedSize = summary.unpackedSize;
  files.push_back(entry);
}

}  // namespace twpack
