// What both backends of system.h answer alike: the error numbers of common
// failures, temporary names, directory listings, the path helpers and the
// free-space answer. The same cases run on Linux and under Wine.
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/paths.h"
#include "platform/saved_variable.h"
#include "platform/test_hooks.h"
#include "platform/testing/test_registry.h"

namespace tw::sys {
namespace {

// A fresh directory below the temporary path, made and removed with the
// seam itself (nothing above the platform layer is used here).
class Scratch {
 public:
  Scratch() {
    String base;
    if (tempPath(base) && tempFileName(base, "TWS", path_)) {
      deleteFile(path_);
      createDirectory(path_);
    }
  }
  ~Scratch() { removeTree(path_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const String& path() const { return path_; }

  // The path of name below the scratch directory; '/' separates levels.
  String at(const std::string& name) const {
    String result = path_;
    result.append(kPathSeparator);
    for (char c : name) result.append(c == '/' ? kPathSeparator : c);
    return result;
  }

  String makeDir(const std::string& name) const {
    String path = at(name);
    EXPECT_TRUE(createDirectory(path)) << path.str();
    return path;
  }

  String makeFile(const std::string& name, const std::string& content) const {
    String path = at(name);
    std::FILE* file = std::fopen(path.cStr(), "wb");
    EXPECT_NE(file, nullptr) << path.str();
    if (file) {
      std::fwrite(content.data(), 1, content.size(), file);
      std::fclose(file);
    }
    return path;
  }

 private:
  static void removeTree(const String& path) {
    uint32_t attributes = 0;
    if (path.empty() || !fileAttributes(path, attributes)) return;
    setFileAttributes(path, attributes & ~static_cast<uint32_t>(kAttributeReadOnly));
    if (!(attributes & kAttributeDirectory)) {
      deleteFile(path);
      return;
    }
    if (attributes & kAttributeReparsePoint) {  // a directory link: not followed
      removeDirectory(path);
      return;
    }
    DirectoryListing listing;
    DirectoryEntry entry;
    if (listing.open(joinPath(path, "*"), entry)) {
      do {
        if (!isDotEntry(entry.name)) removeTree(joinPath(path, entry.name));
      } while (listing.next(entry));
    }
    removeDirectory(path);
  }

  String path_;
};

std::string fileNameOf(const String& path) {
  uint32_t separator = path.rfind(kPathSeparator);
  return (separator == String::npos ? path : path.substr(separator + 1)).str();
}

// The prefix, one to four hex digits, then .TMP (Wine writes the digits and
// the extension in lower case).
bool isTempName(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const size_t digits = name.size() - prefix.size() - 4;
  if (name.size() < prefix.size() + 5 || digits > 4) return false;
  const std::string extension = name.substr(name.size() - 4);
  if (extension != ".TMP" && extension != ".tmp") return false;
  for (size_t i = prefix.size(); i < prefix.size() + digits; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

struct Listed {
  std::string name;
  uint32_t attributes;
  uint32_t sizeLow;
};

// Every entry of a listing in the order given; ends with the error that
// ended it (kErrorNoMoreFiles at a normal end).
std::vector<Listed> listAll(const String& pattern, uint32_t& endError) {
  std::vector<Listed> result;
  DirectoryListing listing;
  DirectoryEntry entry;
  if (!listing.open(pattern, entry)) {
    endError = lastError();
    return result;
  }
  do {
    result.push_back({entry.name.str(), entry.attributes, entry.sizeLow});
  } while (listing.next(entry));
  endError = lastError();
  return result;
}

std::vector<std::string> namesOf(const std::vector<Listed>& entries) {
  std::vector<std::string> names;
  for (const Listed& entry : entries) names.push_back(entry.name);
  return names;
}

class SystemTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()) << "no scratch directory"; }

  Scratch scratch_;
};

// ---- Error numbers -------------------------------------------------------

TEST_F(SystemTest, CommonFailuresGiveTheirErrorNumbers) {
  scratch_.makeFile("file", "abc");
  scratch_.makeDir("full");
  scratch_.makeFile("full/inner", "x");
  const String file = scratch_.at("file");
  const String full = scratch_.at("full");
  const String missing = scratch_.at("missing");
  const String belowMissing = scratch_.at("missing/x");

  const struct {
    const char* what;
    std::function<bool()> call;  // false when the operation failed
    uint32_t error;
  } cases[] = {
      {"delete a missing file", [&] { return deleteFile(missing); }, kErrorFileNotFound},
      {"delete in a missing directory", [&] { return deleteFile(belowMissing); },
       kErrorPathNotFound},
      {"delete a directory", [&] { return deleteFile(full); }, kErrorAccessDenied},
      {"remove a missing directory", [&] { return removeDirectory(missing); }, kErrorFileNotFound},
      {"remove a directory that is not empty", [&] { return removeDirectory(full); },
       kErrorDirNotEmpty},
      {"remove a file as a directory", [&] { return removeDirectory(file); }, kErrorDirectory},
      {"create an existing directory", [&] { return createDirectory(full); }, kErrorAlreadyExists},
      {"create a directory where a file is", [&] { return createDirectory(file); },
       kErrorAlreadyExists},
      {"create a directory in a missing one", [&] { return createDirectory(belowMissing); },
       kErrorPathNotFound},
      {"create an existing file anew", [&] { return createNewFile(file); }, kErrorFileExists},
      {"create a file in a missing directory", [&] { return createNewFile(belowMissing); },
       kErrorPathNotFound},
      {"attributes of a missing file",
       [&] {
         uint32_t attributes;
         return fileAttributes(missing, attributes);
       },
       kErrorFileNotFound},
      {"attributes in a missing directory",
       [&] {
         uint32_t attributes;
         return fileAttributes(belowMissing, attributes);
       },
       kErrorPathNotFound},
      {"delete below a file", [&] { return deleteFile(joinPath(file, "x")); }, kErrorPathNotFound},
      {"temporary name in a file",
       [&] {
         String name;
         return tempFileName(file, "LRE", name);
       },
       kErrorDirectory},
      {"remove below a missing directory", [&] { return removeDirectory(belowMissing); },
       kErrorPathNotFound},
      {"copy into a missing directory", [&] { return copyFile(file, belowMissing); },
       kErrorPathNotFound},
      {"copy a missing file", [&] { return copyFile(missing, scratch_.at("copy")); },
       kErrorFileNotFound},
      {"list a missing directory",
       [&] {
         DirectoryListing listing;
         DirectoryEntry entry;
         return listing.open(joinPath(missing, "*"), entry);
       },
       kErrorPathNotFound},
      {"temporary name in a missing directory",
       [&] {
         String name;
         return tempFileName(missing, "LRE", name);
       },
       kErrorDirectory},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(lastError(), c.error) << c.what;
  }
  // Nothing was changed by the failures.
  EXPECT_FALSE(isDirectory(missing));
  EXPECT_TRUE(isDirectory(full));
  EXPECT_EQ(probeFile(file), 0u);
}

// ---- Reading, writing and copying files -----------------------------------

std::string readWhole(const String& path) {
  File file;
  std::string content;
  if (file.openForReading(path) != kErrorSuccess) return "(cannot open)";
  char buffer[7];
  uint32_t got = 0;
  for (uint64_t at = 0; file.readAt(at, buffer, sizeof buffer, got) == kErrorSuccess && got > 0;
       at += got) {
    content.append(buffer, got);
  }
  return content;
}

TEST_F(SystemTest, FilesAreWrittenReadAndCopiedByRange) {
  const std::string source(100000, 'x');
  std::string expected;
  {
    File file;
    ASSERT_EQ(file.create(scratch_.at("source")), kErrorSuccess);
    std::string content;
    for (size_t i = 0; i < source.size(); ++i) content += static_cast<char>('a' + i % 23);
    ASSERT_EQ(file.write(content.data(), static_cast<uint32_t>(content.size())), kErrorSuccess);
    ASSERT_EQ(file.close(), kErrorSuccess);
    expected = content;
  }
  File input;
  ASSERT_EQ(input.openForReading(scratch_.at("source")), kErrorSuccess);
  uint64_t size = 0;
  ASSERT_EQ(input.size(size), kErrorSuccess);
  EXPECT_EQ(size, expected.size());

  // Ranges within the file, one that runs past its end, and one beyond it;
  // each copy goes after what the target holds already. The second and
  // third start at the same place within a page as the target's end (where
  // the kernel may copy), the others elsewhere.
  File target;
  ASSERT_EQ(target.create(scratch_.at("target")), kErrorSuccess);
  ASSERT_EQ(target.write("<", 1), kErrorSuccess);
  std::vector<char> scratch(70000);
  const struct {
    uint64_t position;
    uint32_t count;
    uint32_t copied;
  } copies[] = {
      {5, 61439, 61439}, {0, 1, 1}, {4097, 20000, 20000}, {90000, 60000, 10000}, {200000, 10, 0}};
  std::string copiedText = "<";
  for (const auto& copy : copies) {
    uint32_t done = 12345;
    EXPECT_EQ(copyFileBytes(input, copy.position, target, copy.count, scratch.data(), done),
              kErrorSuccess);
    EXPECT_EQ(done, copy.copied) << "from " << copy.position;
    if (copy.position < expected.size()) copiedText += expected.substr(copy.position, copy.copied);
  }
  ASSERT_EQ(target.close(), kErrorSuccess);
  EXPECT_EQ(readWhole(scratch_.at("target")), copiedText);

  // Creating a file empties the one there.
  File again;
  ASSERT_EQ(again.create(scratch_.at("target")), kErrorSuccess);
  ASSERT_EQ(again.close(), kErrorSuccess);
  EXPECT_EQ(readWhole(scratch_.at("target")), "");
}

TEST_F(SystemTest, FileFailuresGiveTheirErrorNumbersAndTheCLibrarysOnes) {
  File file;
  EXPECT_EQ(file.openForReading(scratch_.at("missing")), uint32_t{kErrorFileNotFound});
  EXPECT_FALSE(file.isOpen());
  const uint32_t belowMissing = file.create(scratch_.at("missing/x"));
  EXPECT_TRUE(belowMissing == kErrorPathNotFound || belowMissing == kErrorFileNotFound)
      << belowMissing;
  EXPECT_EQ(standardErrorNumber(belowMissing), 2);
  EXPECT_EQ(standardErrorNumber(kErrorDiskFull), 28);
  EXPECT_EQ(standardErrorNumber(kErrorAccessDenied), 13);

  ASSERT_EQ(file.create(scratch_.at("written")), kErrorSuccess);
  test_hooks::InjectedFailure full(test_hooks::Operation::kFileWrite, kErrorDiskFull, 2);
  EXPECT_EQ(file.write("abc", 3), uint32_t{kErrorDiskFull});
  uint32_t done = 7;
  char scratch[4];
  EXPECT_EQ(copyFileBytes(file, 0, file, 3, scratch, done), uint32_t{kErrorDiskFull});
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(file.write("abc", 3), kErrorSuccess);
}

TEST_F(SystemTest, ADirectoryIsNoFileToRead) {
  File file;
  EXPECT_EQ(file.openForReading(scratch_.path()), uint32_t{kErrorAccessDenied});
  EXPECT_FALSE(file.isOpen());
}

TEST_F(SystemTest, ProbingAFileAnswersWithTheErrorNumber) {
  scratch_.makeFile("file", "abc");
  scratch_.makeDir("dir");
  const struct {
    const char* name;
    uint32_t error;
  } cases[] = {
      {"file", 0},
      {"dir", kErrorAccessDenied},
      {"missing", kErrorFileNotFound},
      {"missing/x", kErrorPathNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(probeFile(scratch_.at(c.name)), c.error) << c.name;
}

// ---- Temporary names -------------------------------------------------------

TEST_F(SystemTest, TemporaryNamesAreNewEmptyFilesOfThePattern) {
  std::set<std::string> names;
  for (int i = 0; i < 40; ++i) {
    // With and without a separator at the end of the directory.
    const String directory = i % 2 ? scratch_.path() : withTrailingSeparator(scratch_.path());
    String name;
    ASSERT_TRUE(tempFileName(directory, "LRE", name)) << lastError();
    EXPECT_EQ(name.substr(0, scratch_.path().length() + 1), withTrailingSeparator(scratch_.path()));
    EXPECT_TRUE(isTempName(fileNameOf(name), "LRE")) << name.str();
    uint32_t attributes = 0;
    ASSERT_TRUE(fileAttributes(name, attributes)) << name.str();
    EXPECT_FALSE(attributes & kAttributeDirectory);
    std::FILE* file = std::fopen(name.cStr(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), EOF) << "not empty: " << name.str();
    std::fclose(file);
    names.insert(fileNameOf(name));
  }
  EXPECT_EQ(names.size(), 40u);  // every call gave a name of its own
}

TEST_F(SystemTest, ATemporaryNameIsNeverOneThatExists) {
  // Names handed out stay taken while their files exist, also after the
  // files were filled.
  std::set<std::string> taken;
  for (int i = 0; i < 20; ++i) {
    String name;
    ASSERT_TRUE(tempFileName(scratch_.path(), "LRE", name));
    EXPECT_TRUE(taken.insert(fileNameOf(name)).second) << name.str();
    std::FILE* file = std::fopen(name.cStr(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("kept", file);
    std::fclose(file);
  }
  uint32_t end = 0;
  for (const Listed& entry : listAll(joinPath(scratch_.path(), "*"), end)) {
    if (entry.name != "." && entry.name != "..") {
      EXPECT_EQ(entry.sizeLow, 4u) << entry.name;
    }
  }
}

// ---- Directory listings ----------------------------------------------------

TEST_F(SystemTest, ListingGivesEveryEntryWithItsAttributesAndSize) {
  scratch_.makeFile("three", "abc");
  scratch_.makeFile("empty", "");
  scratch_.makeDir("sub");
  scratch_.makeFile("sub/below", "not listed");
  for (const char* pattern : {"*", "*.*"}) {
    SCOPED_TRACE(pattern);
    uint32_t end = 0;
    const std::vector<Listed> entries = listAll(joinPath(scratch_.path(), pattern), end);
    EXPECT_EQ(end, kErrorNoMoreFiles);
    std::multiset<std::string> names;
    for (const Listed& entry : entries) {
      names.insert(entry.name);
      if (entry.name == "three") {
        EXPECT_EQ(entry.sizeLow, 3u);
        EXPECT_FALSE(entry.attributes & kAttributeDirectory);
      } else if (entry.name == "empty") {
        EXPECT_EQ(entry.sizeLow, 0u);
        EXPECT_FALSE(entry.attributes & kAttributeDirectory);
      } else {
        EXPECT_TRUE(entry.attributes & kAttributeDirectory) << entry.name;
      }
    }
    // "." and ".." are listed as the system lists them: a directory that
    // is not a drive root has both.
    EXPECT_EQ(names, (std::multiset<std::string>{".", "..", "empty", "sub", "three"}));
  }
}

TEST_F(SystemTest, AnUnchangedDirectoryIsListedInTheSameOrderEachTime) {
  // The walker takes subdirectories in the reverse of this order, and its
  // tests compare with a second listing.
  for (const char* name : {"d1", "d2", "d3", "d4", "d5"}) scratch_.makeDir(name);
  for (const char* name : {"f1", "f2", "f3"}) scratch_.makeFile(name, name);
  uint32_t end = 0;
  const std::vector<std::string> first = namesOf(listAll(joinPath(scratch_.path(), "*"), end));
  EXPECT_EQ(first.size(), 10u);
  EXPECT_EQ(namesOf(listAll(joinPath(scratch_.path(), "*"), end)), first);
}

TEST_F(SystemTest, AListingThatIsClosedOrNeverOpenedHasNoEntries) {
  scratch_.makeFile("file", "x");
  DirectoryListing listing;
  DirectoryEntry entry;
  EXPECT_FALSE(listing.next(entry));
  EXPECT_EQ(lastError(), kErrorInvalidHandle);
  ASSERT_TRUE(listing.open(joinPath(scratch_.path(), "*"), entry));
  listing.close();
  EXPECT_FALSE(listing.next(entry));
  EXPECT_EQ(lastError(), kErrorInvalidHandle);
  EXPECT_FALSE(listing.open(joinPath(scratch_.at("missing"), "*"), entry));
  EXPECT_FALSE(listing.next(entry));
  EXPECT_EQ(lastError(), kErrorInvalidHandle);
}

// On Linux a link reads as a reparse point that is never a directory, so
// that nothing walks through it; Windows reports a directory link as a
// directory that is also a reparse point.
TEST_F(SystemTest, LinksAreReparsePointsAndOnLinuxNeverDirectories) {
  const String target = scratch_.makeDir("target");
  scratch_.makeFile("target/inside", "x");
  const String link = scratch_.at("link");
  if (!test_hooks::makeDirectoryLink(link, target)) {
    GTEST_SKIP() << "directory links can be made on Linux and under Wine only";
  }
  const bool onLinux = kPathSeparator == '/';
  uint32_t end = 0;
  bool listed = false;
  for (const Listed& entry : listAll(joinPath(scratch_.path(), "*"), end)) {
    if (entry.name != "link") continue;
    listed = true;
    EXPECT_TRUE(entry.attributes & kAttributeReparsePoint);
    EXPECT_EQ((entry.attributes & kAttributeDirectory) != 0, !onLinux);
  }
  EXPECT_TRUE(listed);
  uint32_t attributes = 0;
  ASSERT_TRUE(fileAttributes(link, attributes));
  EXPECT_TRUE(attributes & kAttributeReparsePoint);
  EXPECT_EQ((attributes & kAttributeDirectory) != 0, !onLinux);
  EXPECT_TRUE(isDirectory(link));  // isDirectory follows the link
  if (onLinux) {
    // Deleting the link leaves what it points to.
    EXPECT_TRUE(deleteFile(link));
    EXPECT_EQ(probeFile(joinPath(target, "inside")), 0u);
    EXPECT_FALSE(fileAttributes(link, attributes));
  }
}

// ---- Attributes ------------------------------------------------------------

TEST_F(SystemTest, ReadOnlyAttributeIsSetAndCleared) {
  const String file = scratch_.makeFile("file", "x");
  uint32_t attributes = 0;
  ASSERT_TRUE(fileAttributes(file, attributes));
  EXPECT_FALSE(attributes & kAttributeReadOnly);
  EXPECT_FALSE(attributes & kAttributeDirectory);
  ASSERT_TRUE(setFileAttributes(file, attributes | kAttributeReadOnly));
  ASSERT_TRUE(fileAttributes(file, attributes));
  EXPECT_TRUE(attributes & kAttributeReadOnly);
  ASSERT_TRUE(setFileAttributes(file, attributes & ~static_cast<uint32_t>(kAttributeReadOnly)));
  ASSERT_TRUE(fileAttributes(file, attributes));
  EXPECT_FALSE(attributes & kAttributeReadOnly);
  ASSERT_TRUE(fileAttributes(scratch_.path(), attributes));
  EXPECT_TRUE(attributes & kAttributeDirectory);
}

// ---- Path helpers ------------------------------------------------------------

TEST_F(SystemTest, TemporaryPathIsAnExistingDirectoryEndingInASeparator) {
  String path;
  ASSERT_TRUE(tempPath(path));
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.at(path.length() - 1), kPathSeparator);
  EXPECT_TRUE(isDirectory(path));
}

TEST_F(SystemTest, ModuleFileNameIsTheRunningTestProgram) {
  const String own = moduleFileName();
  EXPECT_NE(fileNameOf(own).find("twlaunch_tests"), std::string::npos) << own.str();
  uint32_t attributes = 0;
  EXPECT_TRUE(fileAttributes(own, attributes)) << own.str();
  EXPECT_FALSE(attributes & kAttributeDirectory);
}

TEST_F(SystemTest, ShortPathNamesExistingPathsOnly) {
  const String file = scratch_.makeFile("a long file name.text", "abc");
  const String shortName = shortPathName(file);
  ASSERT_FALSE(shortName.empty());
  EXPECT_EQ(probeFile(shortName), 0u) << shortName.str();  // names the same file
  if (kPathSeparator == '/') {
    EXPECT_EQ(shortName, file);
  }
  EXPECT_EQ(shortPathName(scratch_.at("missing")), String());
}

TEST_F(SystemTest, WindowsDirectoryExistsOnWindowsOnly) {
  const String windows = windowsDirectory();
  if (kPathSeparator == '/') {
    EXPECT_TRUE(windows.empty());
  } else {
    EXPECT_TRUE(isDirectory(windows)) << windows.str();
  }
}

// ---- Drives ------------------------------------------------------------------

TEST_F(SystemTest, FreeSpaceOfTheCurrentDriveAndOfATemporaryDirectory) {
  String temporary;
  ASSERT_TRUE(tempPath(temporary));
  String root = String();
  if (kPathSeparator == '\\') root = temporary.substr(0, 3);  // "C:\"
  for (const String& asked : {String(), root}) {
    SCOPED_TRACE(asked.str());
    DiskSpace space;
    ASSERT_TRUE(diskFreeSpace(asked, space)) << lastError();
    EXPECT_GT(space.sectorsPerCluster * space.bytesPerSector, 0u);
    EXPECT_GT(space.totalClusters, 0u);
    EXPECT_LE(space.freeClusters, space.totalClusters);
  }
}

TEST_F(SystemTest, OnLinuxAPathThatDoesNotExistYetAnswersForItsNearestDirectory) {
  if (kPathSeparator != '/') GTEST_SKIP() << "Windows asks for drive roots only";
  DiskSpace existing;
  DiskSpace below;
  ASSERT_TRUE(diskFreeSpace(scratch_.path(), existing));
  ASSERT_TRUE(diskFreeSpace(scratch_.at("not/yet/made"), below));
  EXPECT_EQ(below.bytesPerSector, existing.bytesPerSector);
  EXPECT_EQ(below.totalClusters, existing.totalClusters);
}

// ---- Registry and drives ----------------------------------------------------

TEST_F(SystemTest, RegistryReadsFindWhatIsThereAndReportWhatIsMissing) {
  testing_support::TestRegistry registry;
  const bool written = registry.setText("app", "Home", "C:\\jre");
  EXPECT_EQ(written, kPathSeparator == '\\');  // Linux has no registry
  RegistryKey key;
  String text = "unchanged";
  EXPECT_EQ(key.readText("Home", text), kErrorInvalidHandle);  // not open
  EXPECT_EQ(key.open(RegistryRoot::kCurrentUser, registry.baseKey() + "\\missing"),
            kErrorFileNotFound);
  const uint32_t opened = key.open(RegistryRoot::kCurrentUser, registry.baseKey() + "\\app");
  if (!written) {
    EXPECT_EQ(opened, kErrorFileNotFound);
    EXPECT_EQ(text.str(), "unchanged");
    return;
  }
  ASSERT_EQ(opened, 0u);
  ASSERT_EQ(key.readText("Home", text), 0u);
  EXPECT_EQ(text.str(), "C:\\jre");
  EXPECT_EQ(key.readText("Other", text), kErrorFileNotFound);
  EXPECT_EQ(text.str(), "C:\\jre");
}

// Every root the system lists, with a separator after it, is a directory
// the scan can enter: on Windows the real drives, on Linux the directories
// TW_DRIVE_ROOTS names.
TEST_F(SystemTest, DriveRootsAndASeparatorLeadIntoTheDrives) {
  const String first = scratch_.makeDir("first");
  const String second = scratch_.makeDir("second");
  scratch_.makeFile("second/marker", "x");
  ScopedVariable savedRoots("TW_DRIVE_ROOTS");
  if (kPathSeparator == '/') {
    ASSERT_TRUE(setEnvironment("TW_DRIVE_ROOTS", first + ":" + second));
  }
  StringList roots;
  ASSERT_TRUE(fixedDriveRoots(roots));
  ASSERT_GE(roots.count(), 1);
  for (int32_t i = 0; i < roots.count(); ++i) {
    EXPECT_TRUE(isDirectory(roots.at(i) + String(1, kPathSeparator))) << roots.at(i).str();
    EXPECT_FALSE(excludedFromDiskScan(roots.at(i) + String(1, kPathSeparator)));
  }
  if (kPathSeparator == '/') {
    ASSERT_EQ(roots.count(), 2);
    EXPECT_EQ(roots.at(0), first);
    EXPECT_EQ(roots.at(1), second);
    EXPECT_EQ(probeFile(roots.at(1) + String(1, kPathSeparator) + "marker"), 0u);
  }
  EXPECT_FALSE(excludedFromDiskScan(withTrailingSeparator(first)));
}

// ---- Test hooks ----------------------------------------------------------------

using test_hooks::InjectedFailure;
using test_hooks::Operation;

TEST_F(SystemTest, AnInjectedFailureFailsTheChosenCallsThenDisarms) {
  for (const char* name : {"a", "b", "c"}) scratch_.makeFile(name, name);
  const String all = joinPath(scratch_.path(), "*");
  const struct {
    const char* what;
    Operation operation;
    std::function<bool()> call;
  } cases[] = {
      {"temporary name", Operation::kTempFileName,
       [&] {
         String name;
         return tempFileName(scratch_.path(), "LRE", name);
       }},
      {"listing open", Operation::kListingOpen,
       [&] {
         DirectoryListing listing;
         DirectoryEntry entry;
         return listing.open(all, entry);
       }},
      {"listing next", Operation::kListingNext,
       [&] {
         DirectoryListing listing;
         DirectoryEntry entry;
         return listing.open(all, entry) && listing.next(entry);
       }},
      {"free disk space", Operation::kDiskFreeSpace,
       [&] {
         DiskSpace space;
         return diskFreeSpace(String(), space);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      InjectedFailure failure(c.operation, kErrorDiskFull, 2);
      for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(c.call());
        EXPECT_EQ(lastError(), kErrorDiskFull);
      }
      EXPECT_TRUE(c.call());
      EXPECT_EQ(failure.calls(), 3u);
      EXPECT_EQ(failure.failures(), 2u);
    }
    {
      InjectedFailure failure(c.operation, kErrorAccessDenied);
      for (int attempt = 0; attempt < 3; ++attempt) EXPECT_FALSE(c.call());
      EXPECT_EQ(failure.failures(), 3u);
    }
    EXPECT_TRUE(c.call()) << "still failing after the hook went";
  }
}

TEST_F(SystemTest, InjectedErrorNumbersReachLastErrorUnchanged) {
  // Also numbers that share an errno value on Linux or have none there.
  const uint32_t errors[] = {kErrorFileNotFound, kErrorPathNotFound,
                             kErrorAccessDenied, kErrorNoMoreFiles,
                             kErrorFileExists,   kErrorAlreadyExists,
                             kErrorDirectory,    kErrorDiskFull,
                             21 /* not ready */, 1117 /* I/O device error */};
  for (uint32_t error : errors) {
    InjectedFailure failure(Operation::kTempFileName, error);
    String name;
    EXPECT_FALSE(tempFileName(scratch_.path(), "LRE", name));
    EXPECT_EQ(lastError(), error);
  }
}

TEST_F(SystemTest, AFailedListingOpenLeavesTheListingClosed) {
  scratch_.makeFile("a", "a");
  DirectoryListing listing;
  DirectoryEntry entry;
  {
    InjectedFailure failure(Operation::kListingOpen, kErrorAccessDenied, 1);
    EXPECT_FALSE(listing.open(joinPath(scratch_.path(), "*"), entry));
  }
  EXPECT_FALSE(listing.next(entry));
  EXPECT_EQ(lastError(), kErrorInvalidHandle);
}

TEST_F(SystemTest, AFixedDiskSpaceIsTheAnswerForEveryRoot) {
  DiskSpace fixed;
  fixed.sectorsPerCluster = 8;
  fixed.bytesPerSector = 512;
  fixed.freeClusters = 3;
  fixed.totalClusters = 1000;
  {
    test_hooks::FixedDiskSpace answer(fixed);
    for (const String& root : {String(), scratch_.path()}) {
      DiskSpace space;
      ASSERT_TRUE(diskFreeSpace(root, space));
      EXPECT_EQ(space.sectorsPerCluster, 8u);
      EXPECT_EQ(space.bytesPerSector, 512u);
      EXPECT_EQ(space.freeClusters, 3u);
      EXPECT_EQ(space.totalClusters, 1000u);
    }
    EXPECT_EQ(answer.calls(), 2u);
    InjectedFailure failure(Operation::kDiskFreeSpace, kErrorPathNotFound, 1);
    DiskSpace space;
    EXPECT_FALSE(diskFreeSpace(String(), space));  // the failure comes first
    EXPECT_EQ(lastError(), kErrorPathNotFound);
  }
  DiskSpace space;
  ASSERT_TRUE(diskFreeSpace(String(), space));
  EXPECT_NE(space.totalClusters, 1000u);
}

TEST_F(SystemTest, SkippedSleepsAreCountedNotWaited) {
  test_hooks::SkippedSleeps sleeps;
  sleepMilliseconds(3600 * 1000);  // an hour: the test would time out
  sleepMilliseconds(200);
  EXPECT_EQ(sleeps.count(), 2u);
  EXPECT_EQ(sleeps.totalMilliseconds(), 3600u * 1000u + 200u);
}

}  // namespace
}  // namespace tw::sys
