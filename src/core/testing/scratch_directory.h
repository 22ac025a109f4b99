// A fresh directory below the system's temporary path for one test, with
// helpers to build small file trees in it. Removed when the test ends.
#ifndef TW_CORE_TESTING_SCRATCH_DIRECTORY_H_
#define TW_CORE_TESTING_SCRATCH_DIRECTORY_H_

#include <cstdio>
#include <string>

#include "base/paths.h"
#include "base/string.h"
#include "platform/system.h"

namespace tw::testing_support {

using ::tw::joinPath;

inline void writeFile(const String& path, const std::string& content) {
  std::FILE* file = std::fopen(path.cStr(), "wb");
  if (!file) return;
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
}

inline std::string readFile(const String& path) {
  std::string content;
  std::FILE* file = std::fopen(path.cStr(), "rb");
  if (!file) return content;
  char buffer[4096];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, count);
  std::fclose(file);
  return content;
}

inline bool exists(const String& path) {
  uint32_t attributes = 0;
  return sys::fileAttributes(path, attributes);
}

class ScratchDirectory {
 public:
  // The name the system reserves as a file stays reserved while the test
  // runs, so the directory beside it is this test's alone even when tests
  // in other processes ask for names at the same moment.
  ScratchDirectory() {
    String base;
    sys::tempPath(base);
    if (sys::tempFileName(base, "TWT", reservation_)) {
      path_ = reservation_ + ".d";
      sys::createDirectory(path_);
    }
  }
  ~ScratchDirectory() {
    removeTree(path_);
    if (!reservation_.empty()) sys::deleteFile(reservation_);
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
    sys::createDirectory(path);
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
    if (!sys::fileAttributes(path, attributes)) return;
    sys::setFileAttributes(path, attributes & ~static_cast<uint32_t>(sys::kAttributeReadOnly));
    if (!(attributes & sys::kAttributeDirectory)) {
      sys::deleteFile(path);
      return;
    }
    if (!(attributes & sys::kAttributeReparsePoint)) {
      sys::DirectoryListing listing;
      sys::DirectoryEntry entry;
      if (listing.open(joinPath(path, "*"), entry)) {
        do {
          if (entry.name == "." || entry.name == "..") continue;
          removeTree(joinPath(path, entry.name));
        } while (listing.next(entry));
      }
    }
    sys::removeDirectory(path);
  }

  String reservation_;
  String path_;
};

}  // namespace tw::testing_support

#endif  // TW_CORE_TESTING_SCRATCH_DIRECTORY_H_
