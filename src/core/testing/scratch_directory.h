// A fresh directory below the system's temporary path for one test, with
// helpers to build small file trees in it. Removed when the test ends.
#ifndef TW_CORE_TESTING_SCRATCH_DIRECTORY_H_
#define TW_CORE_TESTING_SCRATCH_DIRECTORY_H_

#include <string>

#include "base/paths.h"
#include "base/string.h"
#include "platform/system.h"

namespace tw::testing_support {

using ::tw::joinPath;

// Writes content as the whole file (binary), creating or emptying it;
// false when it cannot be written.
inline bool writeFile(const String& path, const std::string& content) {
  sys::File file;
  if (!file.replace(path).ok()) return false;
  const bool written = file.write(content.data(), static_cast<uint32_t>(content.size())).ok();
  return file.close().ok() && written;
}

// The whole file; empty when it cannot be read.
inline std::string readFile(const String& path) {
  std::string content;
  sys::File file;
  if (!file.openForReading(path).ok()) return content;
  char buffer[4096];
  uint32_t count = 0;
  while (file.read(buffer, sizeof buffer, count).ok() && count > 0) content.append(buffer, count);
  return content;
}

inline bool exists(const String& path) {
  uint32_t attributes = 0;
  return sys::fileAttributes(path, attributes).ok();
}

class ScratchDirectory {
 public:
  // The name the system reserves as a file stays reserved while the test
  // runs, so the directory beside it is this test's alone even when tests
  // in other processes ask for names at the same moment.
  ScratchDirectory() {
    String base;
    (void)sys::tempPath(base);
    if (sys::tempFileName(base, "TWT", reservation_).ok()) {
      path_ = reservation_ + ".d";
      (void)sys::createDirectory(path_);
    }
  }
  ~ScratchDirectory() {
    removeTree(path_);
    if (!reservation_.empty()) (void)sys::deleteFile(reservation_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const String& path() const { return path_; }

  // Path of name inside the scratch directory ('/' separates levels).
  String at(const std::string& name) const {
    if (name.empty()) return path_;
    String result = path_;
    result.append(sys::kPathSeparator);
    for (char c : name) result.append(c == '/' ? sys::kPathSeparator : c);
    return result;
  }

  String makeDir(const std::string& name) const {
    String path = at(name);
    (void)sys::createDirectory(path);
    return path;
  }

  String makeFile(const std::string& name, const std::string& content = "x") const {
    String path = at(name);
    writeFile(path, content);
    return path;
  }

 private:
  // Plain recursive removal, independent of the code under test.
  static void removeTree(const String& path) {
    if (path.empty()) return;
    uint32_t attributes = 0;
    if (!sys::fileAttributes(path, attributes).ok()) return;
    (void)sys::setFileAttributes(path,
                                 attributes & ~static_cast<uint32_t>(sys::kAttributeReadOnly));
    if (!(attributes & sys::kAttributeDirectory)) {
      (void)sys::deleteFile(path);
      return;
    }
    if (!(attributes & sys::kAttributeReparsePoint)) {
      sys::DirectoryListing listing;
      sys::DirectoryEntry entry;
      if (listing.open(joinPath(path, "*"), entry).ok()) {
        do {
          if (entry.name == "." || entry.name == "..") continue;
          removeTree(joinPath(path, entry.name));
        } while (listing.next(entry).ok());
      }
    }
    (void)sys::removeDirectory(path);
  }

  String reservation_;
  String path_;
};

}  // namespace tw::testing_support

#endif  // TW_CORE_TESTING_SCRATCH_DIRECTORY_H_
