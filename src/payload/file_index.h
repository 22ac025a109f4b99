// The launcher's file index: the embedded files that the trailer at the end
// of the launcher file names, read once per process.
#ifndef TW_PAYLOAD_FILE_INDEX_H_
#define TW_PAYLOAD_FILE_INDEX_H_

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

#include "core/owning_list.h"
#include "core/string.h"
#include "instructions/instructions.h"
#include "payload/file_index_entry.h"
#include "tags/tag_file.h"

namespace tw {

class FileIndex {
 public:
  FileIndex() = default;
  virtual ~FileIndex() = default;
  FileIndex(const FileIndex&) = delete;
  FileIndex& operator=(const FileIndex&) = delete;

  // Reads the index of the running launcher's own file, and with
  // withTagFiles also parses its embedded tag files. Only the first call of
  // the process reads; later ones return at once. Every entry is logged. A
  // file without the identification value has an empty index. Throws
  // LauncherException on damage; the index then counts as not read.
  void readIndex(bool withTagFiles);

  // readIndex on any launcher file, for tools that inspect one.
  void readIndexOf(const String& path, bool withTagFiles);

  // Reads the entry count and the entries at indexOffset; on failure the
  // entries read before stay.
  void readEntries(std::istream& stream, uint32_t indexOffset);

  int32_t entryCount() const { return entries_.count(); }
  // The entry at position, or null outside 0 ... count - 1.
  FileIndexEntry* entryAt(int32_t position) const { return entries_.get(position); }
  // The first entry with this id, or null.
  FileIndexEntry* entryById(int32_t id) const;

  bool indexRead() const { return indexRead_; }
  // Whether the file ended in the identification value.
  bool payloadFound() const { return payloadFound_; }

  // Takes the overrides of an input file: instructions, launch script,
  // verifier settings, title and JVM descriptors read from files on disk.
  // Runs before readIndex, whose embedded counterparts then stay unused.
  void applyInputFile(const TagFile& input);

  // Reads a tag file from disk; the index owns it from then on.
  TagFile& loadTagFile(const String& path);

  // Writes every embedded file and an input.tag that reproduces the run
  // into the current directory.
  void extractAll();

  // The run configuration; null while absent.
  Instructions* instructions() const { return instructions_.get(); }
  // The tag file of the launch script and of each JVM descriptor in use.
  const TagFile* launchScriptFile() const { return launchScriptFile_; }
  int32_t descriptorCount() const { return static_cast<int32_t>(descriptorFiles_.size()); }
  const TagFile* descriptorFile(int32_t index) const;
  bool descriptorsGiven() const { return descriptorsGiven_; }
  const String& verifierClasspath() const { return verifierClasspath_; }
  const String& verifierClassName() const { return verifierClassName_; }

 private:
  void logEntries() const;
  void loadEmbeddedTagFiles(std::istream& stream);
  void useInstructions(const TagFile& tagFile);
  void useLaunchScript(const TagFile& tagFile);

  OwningList<FileIndexEntry> entries_;
  bool indexRead_ = false;
  bool payloadFound_ = false;

  OwningList<TagFile> loadedTagFiles_;
  std::unique_ptr<Instructions> instructions_;
  const TagFile* launchScriptFile_ = nullptr;
  std::vector<const TagFile*> descriptorFiles_;
  bool descriptorsGiven_ = false;
  String verifierClasspath_;
  String verifierClassName_;
};

// The one file index of the process.
extern FileIndex fileIndex;

}  // namespace tw

#endif  // TW_PAYLOAD_FILE_INDEX_H_
