// What both backends of system.h answer alike: the error numbers of common
// failures, temporary names, directory listings, the path helpers and the
// free-space answer. The same cases run on Linux and under Wine.
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstdio>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/paths.h"
#include "platform/byte_reader.h"
#include "platform/saved_variable.h"
#include "platform/test_hooks.h"
#include "platform/testing/test_registry.h"

namespace tw::sys {
namespace {

// A fresh directory below the temporary path, made and removed with the
// seam itself (nothing above the platform layer is used here).
class Scratch {
 public:
  // A failure in either step leaves path_ empty. The constructor cannot report it, so SetUp of the
  // fixture checks for an empty path before a test body runs.
  Scratch() {
    String base;
    if (tempPath(base).ok()) (void)makeTempDirectory(base, "TWS", path_);
  }
  // An empty path_ is harmless here, since removeTree returns at once for it.
  ~Scratch() { removeTree(path_); }
  // The object owns the directory on disk; with a copy, two destructors would remove the same
  // tree, the first while the other object still used it.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const String& path() const { return path_; }

  // The path of name below the scratch directory; '/' separates levels.
  String at(const std::string& name) const {
    // For example at("missing/x") gives the scratch path, a separator, "missing", a separator and
    // "x". Nothing is created, so the result may name something that does not exist.
    String result = path_;
    result.append(kPathSeparator);
    for (char c : name) result.append(c == '/' ? kPathSeparator : c);
    return result;
  }

  // The parent has to exist already: only the last level of name is created.
  String makeDir(const std::string& name) const {
    String path = at(name);
    // EXPECT rather than ASSERT, because a fatal assertion of GoogleTest returns without a value
    // and so needs a void function. On failure the path is still returned and the test goes on.
    EXPECT_TRUE(createDirectory(path).ok()) << path.str();
    return path;
  }

  String makeFile(const std::string& name, const std::string& content) const {
    String path = at(name);
    // The C library writes the file, so the setup does not depend on the File class under test.
    // Binary mode keeps the bytes and the size as given on Windows too.
    std::FILE* file = std::fopen(path.cStr(), "wb");
    EXPECT_NE(file, nullptr) << path.str();
    // The check above does not end the function, so the null pointer has to be kept away from
    // fwrite and fclose here.
    if (file) {
      std::fwrite(content.data(), 1, content.size(), file);
      std::fclose(file);
    }
    return path;
  }

 private:
  // Works depth first: a directory can be removed only once it is empty, so the entries go before
  // the directory itself. The read-only attribute is cleared first because Windows refuses to
  // delete such a file. Failures are ignored and whatever could not be removed stays behind. The
  // local attributes keeps the value read before the clearing, and the directory and link bits are
  // taken from it.
  static void removeTree(const String& path) {
    uint32_t attributes = 0;
    if (path.empty() || !fileAttributes(path, attributes).ok()) return;
    (void)setFileAttributes(path, attributes & ~static_cast<uint32_t>(kAttributeReadOnly));
    // Natively a link has no directory bit, even one to a directory, so it is deleted here as a
    // file and its target is left alone.
    if (!(attributes & kAttributeDirectory)) {
      (void)deleteFile(path);
      return;
    }
    // Has to come before the listing below, which would otherwise walk into the link's target and
    // delete what is there.
    if (attributes & kAttributeReparsePoint) {  // a directory link: not followed
      (void)removeDirectory(path);
      return;
    }
    DirectoryListing listing;
    DirectoryEntry entry;
    if (listing.open(joinPath(path, "*"), entry).ok()) {
      // The successful open has already filled entry with the first name, so the body runs before
      // next is asked for another.
      do {
        // Without this test "." would lead back into the same directory without end, and ".." out
        // of the scratch directory.
        if (!isDotEntry(entry.name)) removeTree(joinPath(path, entry.name));
      } while (listing.next(entry).ok());
    }
    (void)removeDirectory(path);
  }

  String path_;
};

// Gives what follows the last separator, or the whole path when it has none: "/tmp/LRE1A.TMP"
// gives "LRE1A.TMP". A path that ends in a separator gives an empty name.
std::string fileNameOf(const String& path) {
  uint32_t separator = path.rfind(kPathSeparator);
  return (separator == String::npos ? path : path.substr(separator + 1)).str();
}

// The prefix, one to four hex digits, then .TMP (Wine writes the digits and
// the extension in lower case).
bool isTempName(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  // The 4 is the length of the extension. "LRE1A.TMP" with the prefix "LRE" gives 9 - 3 - 4 = 2.
  // For a name that is too short the unsigned subtraction wraps to a huge number, which is why the
  // length is tested on the next line before digits is used as a range.
  const size_t digits = name.size() - prefix.size() - 4;
  // The 5 stands for at least one digit and the four characters of the extension, so "LRE.TMP"
  // with its 7 characters fails against 3 + 5 = 8.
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

// A copy of the parts of an entry that the tests compare, because listAll reuses one
// DirectoryEntry for the whole listing.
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
  // One Result follows the listing from open to the last next, so its final code tells why the
  // listing stopped.
  Result listed = listing.open(pattern, entry);
  if (!listed.ok()) {
    // A listing that cannot be opened gives an empty vector and the error of open. An existing
    // directory below a root gives at least "." and "..", so the two cases differ in the vector as
    // well.
    endError = listed.code();
    return result;
  }
  do {
    result.push_back({entry.name.str(), entry.attributes, entry.sizeLow});
  } while ((listed = listing.next(entry)).ok());
  endError = listed.code();
  return result;
}

// Keeps order and duplicates, so two listings can be compared for their order as well.
std::vector<std::string> namesOf(const std::vector<Listed>& entries) {
  std::vector<std::string> names;
  for (const Listed& entry : entries) names.push_back(entry.name);
  return names;
}

// GoogleTest builds a new fixture object for each test, so each test starts with a scratch
// directory of its own and leaves nothing for the next.
class SystemTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running. Without it, at() would build paths
  // from an empty directory name, which natively lie at the root of the file system.
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()) << "no scratch directory"; }

  Scratch scratch_;
};

// ---- Error numbers -------------------------------------------------------

TEST_F(SystemTest, CommonFailuresGiveTheirErrorNumbers) {
  // The setup separates failures that are easily confused: "missing" lacks just its last part,
  // "missing/x" lacks the directory above it too, and "full" holds a file so that removing it has
  // to fail.
  scratch_.makeFile("file", "abc");
  scratch_.makeDir("full");
  scratch_.makeFile("full/inner", "x");
  const String file = scratch_.at("file");
  const String full = scratch_.at("full");
  const String missing = scratch_.at("missing");
  const String belowMissing = scratch_.at("missing/x");

  // The lambdas capture the paths above by reference and run in the loop below, while those locals
  // still exist. None of the calls may succeed, since later rows rely on file and full being as
  // they were made.
  const struct {
    const char* what;
    std::function<Result()> call;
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
         // Left without a value on purpose of the row: the call has to fail, and just its error
         // number is looked at.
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
  // Nonfatal checks let the remaining rows run after a wrong one, and c.what says which row it
  // was.
  for (const auto& c : cases) {
    const Result result = c.call();
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.code(), c.error) << c.what;
  }
  // Nothing was changed by the failures.
  EXPECT_FALSE(isDirectory(missing));
  // The rows tried to delete, remove and recreate this directory and the file below, so both must
  // still be there afterwards.
  EXPECT_TRUE(isDirectory(full));
  EXPECT_EQ(probeFile(file).code(), 0u);
}

// ---- Reading, writing and copying files -----------------------------------

std::string readWhole(const String& path) {
  File file;
  std::string content;
  if (!file.openForReading(path).ok()) return "(cannot open)";
  // The tiny buffer makes all but the shortest contents take several reads, so readAt is tried at
  // changing positions as well.
  char buffer[7];
  uint32_t got = 0;
  // The position moves on by what was really read, not by the buffer size, so a short read loses
  // nothing. A successful read of zero bytes marks the end.
  for (uint64_t at = 0; file.readAt(at, buffer, sizeof buffer, got).ok() && got > 0; at += got) {
    content.append(buffer, got);
  }
  return content;
}

TEST_F(SystemTest, FilesAreWrittenReadAndCopiedByRange) {
  // Only the length of this string is used; the bytes written are the pattern built below.
  const std::string source(100000, 'x');
  std::string expected;
  {
    File file;
    ASSERT_EQ(file.replace(scratch_.at("source")).code(), kErrorSuccess);
    std::string content;
    // The pattern repeats after 23 letters, which divides neither a page of 4096 bytes nor the
    // 7000 bytes of the copy buffer. A piece taken one page too far would be off by 4096 % 23 = 2
    // letters and would show in the comparison.
    for (size_t i = 0; i < source.size(); ++i) content += static_cast<char>('a' + i % 23);
    ASSERT_EQ(file.write(content.data(), static_cast<uint32_t>(content.size())).code(),
              kErrorSuccess);
    // The file must be closed before it is opened for reading below, because a replacement takes
    // its name only at the close.
    ASSERT_EQ(file.close().code(), kErrorSuccess);
    expected = content;
  }
  File input;
  ASSERT_EQ(input.openForReading(scratch_.at("source")).code(), kErrorSuccess);
  uint64_t size = 0;
  ASSERT_EQ(input.size(size).code(), kErrorSuccess);
  EXPECT_EQ(size, expected.size());

  // Ranges within the file, one that runs past its end, and one beyond it;
  // each copy goes after what the target holds already. The second and
  // third start at the same place within a page as the target's end (where
  // the kernel may copy), the others elsewhere. The scratch buffer is
  // smaller than most copies, which then pass through it in pieces.
  File target;
  ASSERT_EQ(target.replace(scratch_.at("target")).code(), kErrorSuccess);
  ASSERT_EQ(target.write("<", 1).code(), kErrorSuccess);
  // If the first range of 61439 bytes goes through this buffer, it takes eight full pieces of 7000
  // and a last one of 5439.
  std::vector<char> scratch(7000);
  // The target's end moves with the rows. It starts at 1, and the first row brings it to 61440,
  // which is 15 pages of 4096, so the second row copies from page offset 0 to page offset 0. The
  // third then copies from 4097 to 61441, both at offset 1. The fourth asks for 60000 bytes at
  // 90000 of 100000 and gets 10000. Changing one count shifts all later rows out of this
  // alignment.
  const struct {
    uint64_t position;
    uint32_t count;
    uint32_t copied;
  } copies[] = {
      {5, 61439, 61439}, {0, 1, 1}, {4097, 20000, 20000}, {90000, 60000, 10000}, {200000, 10, 0}};
  std::string copiedText = "<";
  for (const auto& copy : copies) {
    // A value that no row expects, so a call that leaves done untouched is noticed, also in the
    // row that expects 0.
    uint32_t done = 12345;
    EXPECT_EQ(copyFileBytes(input, copy.position, target, copy.count, scratch.data(),
                            static_cast<uint32_t>(scratch.size()), done)
                  .code(),
              kErrorSuccess);
    EXPECT_EQ(done, copy.copied) << "from " << copy.position;
    // substr throws when the position lies beyond the end of the string, as it does in the row
    // that starts at 200000.
    if (copy.position < expected.size()) copiedText += expected.substr(copy.position, copy.copied);
  }
  ASSERT_EQ(target.close().code(), kErrorSuccess);
  EXPECT_EQ(readWhole(scratch_.at("target")), copiedText);

  // Replacing a file empties the one there.
  File again;
  ASSERT_EQ(again.replace(scratch_.at("target")).code(), kErrorSuccess);
  ASSERT_EQ(again.close().code(), kErrorSuccess);
  EXPECT_EQ(readWhole(scratch_.at("target")), "");
}

// A reader that rereads its bytes (a tag file checked for UTF-8 first, then
// parsed) reads a file that fits one block once, and never again past the
// end: the block that reached the end answers for it.
TEST_F(SystemTest, AFileReaderReadsNoBlockMoreThanOncePerPass) {
  // The counts fit blocks of 16 KiB. A file of 100 bytes comes back short, so one read shows the
  // end and serves both passes. Exactly 16384 bytes fill a block without showing the end, so a
  // pass needs a second read that gives nothing: 2 * 2 = 4. For 20000 bytes a pass reads 16384 and
  // then 3616, which is 4 again.
  const struct {
    uint32_t size;
    uint32_t reads;  // in two passes and a look beyond the end
  } cases[] = {{100, 1}, {16 * 1024, 4}, {20000, 4}};
  for (const auto& c : cases) {
    std::string content;
    for (uint32_t i = 0; i < c.size; ++i) content += static_cast<char>('a' + i % 23);
    const String path = scratch_.makeFile("read" + std::to_string(c.size), content);
    FileReader reader;
    ASSERT_TRUE(reader.open(path).ok());
    // With a count of 0 the hook fails no call and merely counts the reads. It is set after the
    // open, and the error number given to it is never reported.
    test_hooks::InjectedFailure counted(faults::Operation::kFileRead, kErrorDiskFull, 0);
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_TRUE(reader.seek(0));
      std::string bytes;
      // next returns an int so that the end can be told apart from a byte.
      for (int byte = reader.next(); byte != ByteReader::kEnd; byte = reader.next()) {
        bytes += static_cast<char>(byte);
      }
      EXPECT_EQ(bytes, content) << c.size << " pass " << pass;
      EXPECT_EQ(reader.peek(), ByteReader::kEnd) << c.size;
    }
    // Seeking past the end succeeds; the end shows in the next call, which must answer without
    // another read, since the counts above leave no room for one.
    ASSERT_TRUE(reader.seek(c.size + 100000));
    EXPECT_EQ(reader.next(), ByteReader::kEnd) << c.size;
    EXPECT_EQ(counted.calls(), c.reads) << c.size;
    EXPECT_EQ(counted.failures(), 0u) << c.size;
  }
}

TEST_F(SystemTest, ACopyOverwritesTheFileThereWithEveryByteOfTheSource) {
  // Larger than one buffer of the copy through memory, and a target that
  // holds more than the source, which must not survive past the new end.
  std::string content;
  for (int i = 0; i < 200000; ++i) content += static_cast<char>('a' + i % 23);
  const String source = scratch_.at("copy-source");
  const String target = scratch_.at("copy-target");
  // The chain stops at the first step that fails. Close belongs to the condition because the bytes
  // stand at the name only after it has succeeded.
  const auto put = [](const String& path, const std::string& bytes) {
    File file;
    return file.replace(path).ok() &&
           file.write(bytes.data(), static_cast<uint32_t>(bytes.size())).ok() && file.close().ok();
  };
  ASSERT_TRUE(put(source, content));
  // The target is 100000 bytes longer than the source and of another character, so leftovers past
  // the new end would be seen.
  ASSERT_TRUE(put(target, std::string(300000, '#')));
#ifndef _WIN32
  // A mode that a newly created file would not normally have, so finding it on the target shows
  // that it was carried over from the source.
  ASSERT_EQ(chmod(source.cStr(), 0750), 0);
#endif
  ASSERT_EQ(copyFile(source, target).code(), kErrorSuccess);
  EXPECT_EQ(readWhole(target), content);
#ifndef _WIN32
  struct stat status;
  ASSERT_EQ(stat(target.cStr(), &status), 0);
  // The mask drops the file type from st_mode and keeps the permission bits with set-user-ID,
  // set-group-ID and sticky.
  EXPECT_EQ(status.st_mode & 07777, 0750u);
#endif
  // A directory is no file to copy.
  EXPECT_FALSE(copyFile(scratch_.path(), scratch_.at("copy-of-directory")).ok());
}

TEST_F(SystemTest, FileFailuresGiveTheirErrorNumbersAndTheCLibrarysOnes) {
  // The same object is used throughout, so the test also shows that a failed open leaves it fit
  // for another.
  File file;
  EXPECT_EQ(file.openForReading(scratch_.at("missing")).code(), uint32_t{kErrorFileNotFound});
  EXPECT_FALSE(file.isOpen());
  const uint32_t belowMissing = file.replace(scratch_.at("missing/x")).code();
  // The backends may differ here, so both numbers are accepted; the next check requires that
  // either one becomes ENOENT.
  EXPECT_TRUE(belowMissing == kErrorPathNotFound || belowMissing == kErrorFileNotFound)
      << belowMissing;
  EXPECT_EQ(standardErrorNumber(belowMissing), 2);
  // 28 is ENOSPC and 13 is EACCES, with the same values on Linux and in the C library of Windows.
  EXPECT_EQ(standardErrorNumber(kErrorDiskFull), 28);
  EXPECT_EQ(standardErrorNumber(kErrorAccessDenied), 13);

  ASSERT_EQ(file.replace(scratch_.at("written")).code(), kErrorSuccess);
  // Two failures are armed: the write uses up the first and copyFileBytes the second, so the last
  // write of the test goes through. One more write in between would shift this.
  test_hooks::InjectedFailure full(test_hooks::Operation::kFileWrite, kErrorDiskFull, 2);
  EXPECT_EQ(file.write("abc", 3).code(), uint32_t{kErrorDiskFull});
  // Starts at 7 so that the 0 expected below must have been stored by the failing call.
  uint32_t done = 7;
  char scratch[4];
  EXPECT_EQ(copyFileBytes(file, 0, file, 3, scratch, sizeof scratch, done).code(),
            uint32_t{kErrorDiskFull});
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(file.write("abc", 3).code(), kErrorSuccess);
}

// What each way of opening a file for writing does with what is at the
// name already. A link is never written through natively: its target keeps
// its bytes, and a dangling link gets no target. Replacing puts a file in
// the place of the link itself.
TEST_F(SystemTest, CreatingExclusivelyOrReplacingMeetsWhatIsAtTheName) {
  // The separator tells the backends apart while the test runs, so the same table is compiled on
  // both systems.
  const bool native = kPathSeparator == '/';
  enum class Open { kExclusively, kReplace, kAppend };
  enum class AtName { kNothing, kFile, kLinkToFile, kDanglingLink };
  // Rows with a null target have no link. In the rows with a dangling link "(cannot open)" as the
  // target means that nothing was created through the link, and at the name it means that the link
  // is still there and still leads nowhere.
  const struct {
    const char* what;
    Open open;
    AtName atName;
    uint32_t error;          // 0: it opens, and "new" is written
    const char* afterwards;  // the bytes read at the name
    const char* target;      // the bytes at the link's target
  } cases[] = {
      {"exclusively, a new name", Open::kExclusively, AtName::kNothing, 0, "new", nullptr},
      {"exclusively, a file", Open::kExclusively, AtName::kFile, kErrorFileExists, "old", nullptr},
      {"exclusively, a link to a file", Open::kExclusively, AtName::kLinkToFile, kErrorFileExists,
       "old", "old"},
      {"exclusively, a dangling link", Open::kExclusively, AtName::kDanglingLink, kErrorFileExists,
       "(cannot open)", "(cannot open)"},
      {"replace, a new name", Open::kReplace, AtName::kNothing, 0, "new", nullptr},
      {"replace, a file", Open::kReplace, AtName::kFile, 0, "new", nullptr},
      {"replace, a link to a file", Open::kReplace, AtName::kLinkToFile, 0, "new", "old"},
      {"replace, a dangling link", Open::kReplace, AtName::kDanglingLink, 0, "new",
       "(cannot open)"},
      {"append, a new name", Open::kAppend, AtName::kNothing, 0, "new", nullptr},
      {"append, a file", Open::kAppend, AtName::kFile, 0, "oldnew", nullptr},
  };
  // A new name for each row that runs, so that no row meets a file or link left by an earlier one.
  int number = 0;
  for (const auto& c : cases) {
    const bool link = c.atName == AtName::kLinkToFile || c.atName == AtName::kDanglingLink;
    if (link && !native) continue;  // Wine makes links to directories only
    SCOPED_TRACE(c.what);
    const std::string name = "name" + std::to_string(++number);
    const String path = scratch_.at(name);
    // For a dangling link this path is built but never created, which is what makes the link
    // dangle.
    const String target = scratch_.at(name + ".target");
    if (c.atName == AtName::kFile) scratch_.makeFile(name, "old");
    if (c.atName == AtName::kLinkToFile) scratch_.makeFile(name + ".target", "old");
    if (link) {
      // Despite its name the hook is used natively for links to files and to names that do not
      // exist as well.
      ASSERT_TRUE(test_hooks::makeDirectoryLink(path, target));
    }

    File file;
    Result opened;
    switch (c.open) {
      case Open::kExclusively:
        opened = file.createExclusively(path);
        break;
      case Open::kReplace:
        opened = file.replace(path);
        break;
      case Open::kAppend:
        opened = file.openForAppending(path);
        break;
    }
    EXPECT_EQ(opened.code(), c.error);
    // After a refused open the object must hold no file, not even one that was made on the way.
    EXPECT_EQ(file.isOpen(), c.error == 0);
    if (c.error != 0) {
      // The result names the path the caller asked for, not a fresh name used in between.
      EXPECT_EQ(opened.path(), path);
    } else {
      EXPECT_TRUE(file.write("new", 3).ok());
      // A replacement reaches its name at the close, so the bytes can be compared only after it.
      EXPECT_TRUE(file.close().ok());
    }
    // Opening follows links, so for a link still in place this reads its target. The target is
    // therefore read once more below under its own name, which tells a replaced link from one that
    // was written through.
    EXPECT_EQ(readWhole(path), c.afterwards);
    if (c.target) {
      EXPECT_EQ(readWhole(target), c.target);
    }
  }
  uint32_t end = 0;
  // One listing after all rows covers the refused opens too: no fresh file may stay beside the
  // names.
  for (const std::string& left : namesOf(listAll(joinPath(scratch_.path(), "*"), end))) {
    EXPECT_EQ(left.find(".part"), std::string::npos) << left << " was left beside a file";
  }
}

// Replacing writes a fresh file beside the old one, which takes the old
// one's place only when closed: until then, and when the new file is
// discarded or its close fails, the old file is as it was, and no fresh
// name is left behind. A directory or a read-only file is not replaced.
TEST_F(SystemTest, AReplacementTakesThePlaceOfTheOldFileOnlyWhenClosed) {
  const String path = scratch_.makeFile("replaced", "old");
  // Counts the names that begin with "replaced.". The old file has no dot in its name and is not
  // counted. Calling rfind with position 0 looks at the start of the name only.
  const auto freshNames = [&] {
    uint32_t end = 0;
    int count = 0;
    for (const std::string& name : namesOf(listAll(joinPath(scratch_.path(), "*"), end))) {
      if (name.rfind("replaced.", 0) == 0) ++count;
    }
    return count;
  };
  {
    File file;
    ASSERT_TRUE(file.replace(path).ok());
    ASSERT_TRUE(file.write("new", 3).ok());
    // The bytes are written but not yet closed: the name still has the old content, while one
    // fresh file exists beside it.
    EXPECT_EQ(readWhole(path), "old");
    EXPECT_EQ(freshNames(), 1);
    // Drops the fresh file instead of putting it in place; the object then counts as closed.
    file.discard();
    EXPECT_FALSE(file.isOpen());
  }
  EXPECT_EQ(readWhole(path), "old");
  EXPECT_EQ(freshNames(), 0);
  {
    File file;
    ASSERT_TRUE(file.replace(path).ok());
    ASSERT_TRUE(file.write("new", 3).ok());
    // Armed after the write, so the close is what fails. Being declared after file, the hook is
    // destroyed first, and the destructor of file runs without it.
    test_hooks::InjectedFailure closing(test_hooks::Operation::kFileClose, kErrorDiskFull, 1);
    const Result closed = file.close();
    EXPECT_EQ(closed.code(), uint32_t{kErrorDiskFull});
    // The error names the file being replaced, not the fresh one that could not take its place.
    EXPECT_EQ(closed.path(), path);
  }
  EXPECT_EQ(readWhole(path), "old");
  EXPECT_EQ(freshNames(), 0);

  const String directory = scratch_.makeDir("a directory");
  const String readOnly = scratch_.makeFile("read-only", "kept");
  ASSERT_TRUE(setFileAttributes(readOnly, kAttributeReadOnly).ok());
  for (const String& refused : {directory, readOnly}) {
    File file;
    // The refusal already comes from replace and not from the close, so a caller learns of it
    // before writing anything.
    const Result opened = file.replace(refused);
    EXPECT_EQ(opened.code(), uint32_t{kErrorAccessDenied}) << refused.str();
    EXPECT_EQ(opened.path(), refused);
  }
  EXPECT_EQ(readWhole(readOnly), "kept");
  // Takes the read-only attribute away again, so the file can be deleted like the others.
  ASSERT_TRUE(setFileAttributes(readOnly, kAttributeNormal).ok());
}

// Renaming over a name replaces what is there; over a link, the link
// itself, whose target keeps its bytes.
TEST_F(SystemTest, RenamingReplacesAFileOrALinkButNotItsTarget) {
  const String target = scratch_.makeFile("target", "target bytes");
  const String existing = scratch_.makeFile("existing", "old");
  ASSERT_TRUE(renameReplacing(scratch_.makeFile("first", "first"), existing).ok());
  EXPECT_EQ(readWhole(existing), "first");
  // The source name must be gone: this is a move, not a copy.
  EXPECT_EQ(readWhole(scratch_.at("first")), "(cannot open)");
  const Result missing = renameReplacing(scratch_.at("no such file"), existing);
  EXPECT_FALSE(missing.ok());
  // For a missing source the result still names the destination, so a message built from it speaks
  // of the file that was to be replaced.
  EXPECT_EQ(missing.path(), existing);
  EXPECT_EQ(readWhole(existing), "first");

  const String link = scratch_.at("link");
  // On Windows the first condition already decides, so no link is attempted there. The test
  // returns instead of skipping because its first half has been checked by then.
  if (kPathSeparator == '\\' || !test_hooks::makeDirectoryLink(link, target)) {
    return;  // Wine makes links to directories only
  }
  ASSERT_TRUE(renameReplacing(scratch_.makeFile("second", "second"), link).ok());
  EXPECT_EQ(readWhole(link), "second");
  uint32_t attributes = 0;
  // fileAttributes describes the link itself and does not follow it, so a missing reparse bit
  // proves that a plain file has taken the link's place.
  ASSERT_TRUE(fileAttributes(link, attributes).ok());
  EXPECT_EQ(attributes & kAttributeReparsePoint, 0u) << "still a link";
  EXPECT_EQ(readWhole(target), "target bytes");
}

// Under Wine a link can be made to a directory only: it is no name to
// create a file at either.
TEST_F(SystemTest, CreatingExclusivelyRefusesADirectoryLinkAtTheName) {
  const String target = scratch_.makeDir("target");
  const String link = scratch_.at("link");
  // The link leads to a directory, the one kind both systems can make, so unlike the table of the
  // earlier test this case runs under Wine too.
  if (!test_hooks::makeDirectoryLink(link, target)) GTEST_SKIP() << "no links on this system";
  File file;
  const Result opened = file.createExclusively(link);
  EXPECT_FALSE(opened.ok());
  EXPECT_FALSE(file.isOpen());
  uint32_t end = 0;
  // A file created through the link would appear here, in the directory it points to.
  for (const std::string& name : namesOf(listAll(joinPath(target, "*"), end))) {
    EXPECT_TRUE(name == "." || name == "..") << name << " was made in the link's target";
  }
}

// Text: a line feed becomes CR LF on Windows, as the C library writes
// text; the same bytes on Linux. Appending to a file adds text the same way.
TEST_F(SystemTest, TextIsWrittenWithTheSystemsLineEnds) {
  const std::string lineEnd = kPathSeparator == '\\' ? "\r\n" : "\n";
  const String path = scratch_.at("text");
  File file;
  ASSERT_TRUE(file.createExclusively(path, File::kText).ok());
  // The 8 bytes given become 10 on Windows, one more for each of the two line feeds.
  ASSERT_TRUE(file.write(String("one\ntwo\n")).ok());
  ASSERT_TRUE(file.close().ok());
  // The count is that of the bytes passed in, before line ends are translated: 6 here, though
  // Windows stores 7.
  ASSERT_TRUE(appendToFile(path, "three\n", 6).ok());
  EXPECT_EQ(readWhole(path), "one" + lineEnd + "two" + lineEnd + "three" + lineEnd);

  // The same text as before would be translated in text mode; replace without that mode has to
  // keep the single line feed.
  ASSERT_TRUE(file.replace(path).ok());  // binary: the bytes as given
  ASSERT_TRUE(file.write(String("a\nb")).ok());
  ASSERT_TRUE(file.close().ok());
  EXPECT_EQ(readWhole(path), "a\nb");
}

// Every call of a file can be made to fail in a test, with the error given
// and the file's path.
TEST_F(SystemTest, AnInjectedFailureReachesEveryFileOperation) {
  const String existing = scratch_.makeFile("existing", "abc");
  const String created = scratch_.at("created");
  // The path member is a reference to one of the two strings above, which outlive the table. The
  // order of the rows matters, because they share existing and change it.
  const struct {
    const char* what;
    test_hooks::Operation operation;
    std::function<Result(File&)> call;
    const String& path;
  } cases[] = {
      {"open for reading", test_hooks::Operation::kFileOpen,
       [&](File& file) { return file.openForReading(existing); }, existing},
      {"create exclusively", test_hooks::Operation::kFileCreate,
       [&](File& file) { return file.createExclusively(created); }, created},
      {"replace", test_hooks::Operation::kFileCreate,
       [&](File& file) { return file.replace(existing); }, existing},
      {"append", test_hooks::Operation::kFileCreate,
       [&](File& file) { return file.openForAppending(existing); }, existing},
      {"read", test_hooks::Operation::kFileRead,
       [&](File& file) {
         char buffer[4];
         uint32_t done = 0;
         const Result opened = file.openForReading(existing);
         // If the preparing open fails, its result is returned, so it cannot be mistaken for a
         // success of the operation under test.
         return opened.ok() ? file.read(buffer, sizeof buffer, done) : opened;
       },
       existing},
      {"read at", test_hooks::Operation::kFileRead,
       [&](File& file) {
         char buffer[4];
         uint32_t done = 0;
         const Result opened = file.openForReading(existing);
         return opened.ok() ? file.readAt(1, buffer, sizeof buffer, done) : opened;
       },
       existing},
      {"size", test_hooks::Operation::kFileSize,
       [&](File& file) {
         uint64_t size = 0;
         const Result opened = file.openForReading(existing);
         return opened.ok() ? file.size(size) : opened;
       },
       existing},
      {"write", test_hooks::Operation::kFileWrite,
       [&](File& file) {
         const Result opened = file.replace(existing);
         return opened.ok() ? file.write("xyz", 3) : opened;
       },
       existing},
      {"close", test_hooks::Operation::kFileClose,
       [&](File& file) {
         const Result opened = file.openForReading(existing);
         return opened.ok() ? file.close() : opened;
       },
       existing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)deleteFile(created);
    // One object serves both calls of a row, so it must be usable again after the injected
    // failure. The close between them ends whatever the first call left open; its result does not
    // matter.
    File file;
    {
      // The inner scope ends the hook before the second call. The operation is matched by kind, so
      // in the rows that open first the open succeeds and the step after it fails.
      test_hooks::InjectedFailure failure(c.operation, kErrorSharingViolation, 1);
      const Result result = c.call(file);
      EXPECT_EQ(result.code(), uint32_t{kErrorSharingViolation});
      EXPECT_EQ(result.path(), c.path);
      EXPECT_EQ(failure.failures(), 1u);
    }
    (void)file.close();
    EXPECT_TRUE(c.call(file).ok()) << "still failing after the hook went";
    (void)file.close();
  }
  // The replace row closes without writing and so empties the file; the append and read rows work
  // on it empty, the write row puts "xyz" there, and the close row merely reads. Moving a row
  // changes this result.
  EXPECT_EQ(readWhole(existing), "xyz");
}

TEST_F(SystemTest, ADirectoryIsNoFileToRead) {
  File file;
  // Linux itself lets a directory be opened for reading, so the backend has to refuse it to match
  // the answer of Windows.
  EXPECT_EQ(file.openForReading(scratch_.path()).code(), uint32_t{kErrorAccessDenied});
  EXPECT_FALSE(file.isOpen());
}

TEST_F(SystemTest, ProbingAFileAnswersWithTheErrorNumber) {
  scratch_.makeFile("file", "abc");
  scratch_.makeDir("dir");
  // The last two rows keep a missing file and a missing directory above it apart, as Windows does
  // with two numbers where errno has ENOENT for both.
  const struct {
    const char* name;
    uint32_t error;
  } cases[] = {
      {"file", 0},
      {"dir", kErrorAccessDenied},
      {"missing", kErrorFileNotFound},
      {"missing/x", kErrorPathNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(probeFile(scratch_.at(c.name)).code(), c.error) << c.name;
}

// ---- Temporary names -------------------------------------------------------

TEST_F(SystemTest, TemporaryNamesAreNewEmptyFilesOfThePattern) {
  std::set<std::string> names;
  for (int i = 0; i < 40; ++i) {
    // With and without a separator at the end of the directory.
    const String directory = i % 2 ? scratch_.path() : withTrailingSeparator(scratch_.path());
    String name;
    const Result made = tempFileName(directory, "LRE", name);
    ASSERT_TRUE(made.ok()) << made.code();
    EXPECT_EQ(name.substr(0, scratch_.path().length() + 1), withTrailingSeparator(scratch_.path()));
    EXPECT_TRUE(isTempName(fileNameOf(name), "LRE")) << name.str();
    uint32_t attributes = 0;
    ASSERT_TRUE(fileAttributes(name, attributes).ok()) << name.str();
    EXPECT_FALSE(attributes & kAttributeDirectory);
    // Opening for reading does not create the file, so this also shows that the call has made it.
    // The first fgetc must already meet the end.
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
    ASSERT_TRUE(tempFileName(scratch_.path(), "LRE", name).ok());
    // insert reports false in second for a name that is in the set already, which catches a repeat
    // in the round where it happens.
    EXPECT_TRUE(taken.insert(fileNameOf(name)).second) << name.str();
    // The name stands for a file that exists, and "wb" fills that same file with the 4 bytes of
    // "kept". A later call that emptied or replaced one of these files would leave a size other
    // than 4.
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

TEST_F(SystemTest, TemporaryDirectoriesAreNewEmptyDirectoriesOfThePattern) {
  std::set<std::string> names;
  for (int i = 0; i < 10; ++i) {
    String name;
    const Result made = makeTempDirectory(scratch_.path(), "LRE", name);
    ASSERT_TRUE(made.ok()) << made.code();
    EXPECT_EQ(name.substr(0, scratch_.path().length() + 1), withTrailingSeparator(scratch_.path()));
    EXPECT_TRUE(isTempName(fileNameOf(name), "LRE")) << name.str();
    EXPECT_TRUE(isDirectory(name)) << name.str();
    uint32_t end = 0;
    // The two entries are "." and "..", so any third one means that the directory was not empty.
    EXPECT_EQ(listAll(joinPath(name, "*"), end).size(), 2u) << "not empty: " << name.str();
    names.insert(fileNameOf(name));
  }
  EXPECT_EQ(names.size(), 10u);
}

// The number after the name a call handed out is where the next call
// starts: planting the names from there on puts them in its way.
uint32_t numberAfter(const String& name) {
  // Reads the hex digits between the prefix of 3 and the extension of 4 characters, 7 together.
  // "LRE1A.TMP" gives "1A", which is 26, and so 27. The remainder makes the numbers run from 1 to
  // 0xFFFF and never reach 0: after 0xFFFF comes 0xFFFF % 0xFFFF + 1 = 1. stoul takes digits of
  // either case.
  const std::string file = fileNameOf(name);
  return static_cast<uint32_t>(std::stoul(file.substr(3, file.size() - 7), nullptr, 16)) % 0xFFFF +
         1;
}

// Writes upper case digits without leading zeros: 27 gives "LRE1B.TMP". Even eight digits would
// fit, as 3 + 8 + 4 characters and the closing zero make 16.
std::string numbered(uint32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "LRE%X.TMP", static_cast<unsigned>(number));
  return text;
}

TEST_F(SystemTest, ATemporaryNameThatExistsAsAnythingIsPassedOverAndLeftAlone) {
  const String victim = scratch_.makeDir("victim");
  const String victimFile = scratch_.makeFile("victim.txt", "the other user's");
  // What another user may have put at a name: the kinds Wine can be shown
  // too, then natively the links Wine cannot make from a test.
  const struct {
    const char* what;
    std::function<bool(const String&)> plant;
  } kinds[] = {
      {"file", [&](const String& at) { return createNewFile(at).ok(); }},
      {"folder", [&](const String& at) { return createDirectory(at).ok(); }},
      {"link to a folder",
       [&](const String& at) { return test_hooks::makeDirectoryLink(at, victim); }},
      {"link to a file",
       [&](const String& at) {
         return kPathSeparator == '/' && test_hooks::makeDirectoryLink(at, victimFile);
       }},
      {"dangling link",
       [&](const String& at) {
         return kPathSeparator == '/' && test_hooks::makeDirectoryLink(at, scratch_.at("gone"));
       }},
  };
  // Files and directories are tried against the same kinds, since both ways of making a name must
  // pass over what is there.
  for (const bool directory : {false, true}) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(directory ? "directory past a " : "file past a ") + kind.what);
      String first;
      // This call serves to learn where the numbering stands. Nothing may ask for another
      // temporary name between it and the call under test, or the planted name would no longer be
      // the next one.
      ASSERT_TRUE(tempFileName(scratch_.path(), "LRE", first).ok());
      const uint32_t planted = numberAfter(first);
      const String plantedPath = scratch_.at(numbered(planted));
      if (!kind.plant(plantedPath)) continue;  // a link this system cannot make
      uint32_t before = 0;
      ASSERT_TRUE(fileAttributes(plantedPath, before).ok());
      String made;
      const Result result = directory ? makeTempDirectory(scratch_.path(), "LRE", made)
                                      : tempFileName(scratch_.path(), "LRE", made);
      ASSERT_TRUE(result.ok()) << result.code();
      // Exactly one name is passed over. If the first call gave LRE1A.TMP, LRE1B.TMP is planted
      // and the call must give LRE1C.TMP.
      EXPECT_EQ(fileNameOf(made), numbered(numberAfter(plantedPath)));
      EXPECT_EQ(isDirectory(made), directory);
      uint32_t after = 0;
      ASSERT_TRUE(fileAttributes(plantedPath, after).ok()) << "the planted name went";
      // Equal attributes show that the planted entry is of the same kind as before, for instance
      // still a link.
      EXPECT_EQ(after, before);
    }
  }
  uint32_t end = 0;
  // The links to this folder were in the way of both files and directories; just "." and ".." may
  // be in it.
  EXPECT_EQ(listAll(joinPath(victim, "*"), end).size(), 2u) << "written into the folder";
  std::FILE* file = std::fopen(victimFile.cStr(), "rb");
  ASSERT_NE(file, nullptr);
  char content[64] = {};
  // The buffer takes up to 63 bytes, so added text would raise the count above the 16 written, and
  // the last byte stays zero to end the string for the comparison.
  EXPECT_EQ(std::fread(content, 1, sizeof content - 1, file), 16u);
  std::fclose(file);
  EXPECT_STREQ(content, "the other user's");
  // The variable end merely receives the attributes here. The call has to fail, because nothing
  // may exist where the dangling link points.
  EXPECT_FALSE(fileAttributes(scratch_.at("gone"), end).ok()) << "made through the dangling link";
}

// ---- Directory listings ----------------------------------------------------

TEST_F(SystemTest, ListingGivesEveryEntryWithItsAttributesAndSize) {
  scratch_.makeFile("three", "abc");
  scratch_.makeFile("empty", "");
  scratch_.makeDir("sub");
  scratch_.makeFile("sub/below", "not listed");
  // Both patterns must give the same entries. On Windows "*.*" also matches names without a dot,
  // and none of the names made here has one.
  for (const char* pattern : {"*", "*.*"}) {
    SCOPED_TRACE(pattern);
    uint32_t end = 0;
    const std::vector<Listed> entries = listAll(joinPath(scratch_.path(), pattern), end);
    EXPECT_EQ(end, kErrorNoMoreFiles);
    // A multiset keeps duplicates, so an entry listed twice makes the comparison below fail.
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
        // This branch takes ".", ".." and "sub". The file in "sub" must not appear, as a listing
        // does not go below its directory.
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
  // Five directories, three files, "." and "..".
  EXPECT_EQ(first.size(), 10u);
  EXPECT_EQ(namesOf(listAll(joinPath(scratch_.path(), "*"), end)), first);
}

TEST_F(SystemTest, AListingThatIsClosedOrNeverOpenedHasNoEntries) {
  scratch_.makeFile("file", "x");
  DirectoryListing listing;
  DirectoryEntry entry;
  EXPECT_EQ(listing.next(entry).code(), kErrorInvalidHandle);
  ASSERT_TRUE(listing.open(joinPath(scratch_.path(), "*"), entry).ok());
  listing.close();
  EXPECT_EQ(listing.next(entry).code(), kErrorInvalidHandle);
  // The listing was opened and closed before, so this shows that a failed open does not bring the
  // earlier directory back.
  EXPECT_FALSE(listing.open(joinPath(scratch_.at("missing"), "*"), entry).ok());
  EXPECT_EQ(listing.next(entry).code(), kErrorInvalidHandle);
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
  // Without this flag the test would pass if the link were missing from the listing, because the
  // checks in the loop would never run.
  bool listed = false;
  for (const Listed& entry : listAll(joinPath(scratch_.path(), "*"), end)) {
    if (entry.name != "link") continue;
    listed = true;
    EXPECT_TRUE(entry.attributes & kAttributeReparsePoint);
    EXPECT_EQ((entry.attributes & kAttributeDirectory) != 0, !onLinux);
  }
  EXPECT_TRUE(listed);
  uint32_t attributes = 0;
  ASSERT_TRUE(fileAttributes(link, attributes).ok());
  EXPECT_TRUE(attributes & kAttributeReparsePoint);
  // Asking for one path must give the same bits as the listing did, since callers may decide by
  // either whether to enter a directory.
  EXPECT_EQ((attributes & kAttributeDirectory) != 0, !onLinux);
  EXPECT_TRUE(isDirectory(link));  // isDirectory follows the link
  if (onLinux) {
    // Deleting the link leaves what it points to.
    EXPECT_TRUE(deleteFile(link).ok());
    // The file is reached through the target's own path, so it shows that deleting the link did
    // not touch the directory behind it.
    EXPECT_EQ(probeFile(joinPath(target, "inside")).code(), 0u);
    EXPECT_FALSE(fileAttributes(link, attributes).ok());
  }
}

// ---- Attributes ------------------------------------------------------------

TEST_F(SystemTest, ReadOnlyAttributeIsSetAndCleared) {
  const String file = scratch_.makeFile("file", "x");
  uint32_t attributes = 0;
  ASSERT_TRUE(fileAttributes(file, attributes).ok());
  EXPECT_FALSE(attributes & kAttributeReadOnly);
  EXPECT_FALSE(attributes & kAttributeDirectory);
  // The other bits are passed along unchanged, so the call alters one attribute and not the whole
  // set.
  ASSERT_TRUE(setFileAttributes(file, attributes | kAttributeReadOnly).ok());
  ASSERT_TRUE(fileAttributes(file, attributes).ok());
  EXPECT_TRUE(attributes & kAttributeReadOnly);
  ASSERT_TRUE(
      setFileAttributes(file, attributes & ~static_cast<uint32_t>(kAttributeReadOnly)).ok());
  ASSERT_TRUE(fileAttributes(file, attributes).ok());
  EXPECT_FALSE(attributes & kAttributeReadOnly);
  ASSERT_TRUE(fileAttributes(scratch_.path(), attributes).ok());
  EXPECT_TRUE(attributes & kAttributeDirectory);
}

// ---- Path helpers ------------------------------------------------------------

TEST_F(SystemTest, TemporaryPathIsAnExistingDirectoryEndingInASeparator) {
  String path;
  ASSERT_TRUE(tempPath(path).ok());
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.at(path.length() - 1), kPathSeparator);
  EXPECT_TRUE(isDirectory(path));
}

TEST_F(SystemTest, ModuleFileNameIsTheRunningTestProgram) {
  const String own = moduleFileName();
  // Ties the test to the name of the test program: if the executable is renamed, this text has to
  // follow.
  EXPECT_NE(fileNameOf(own).find("twlaunch_tests"), std::string::npos) << own.str();
  uint32_t attributes = 0;
  EXPECT_TRUE(fileAttributes(own, attributes).ok()) << own.str();
  EXPECT_FALSE(attributes & kAttributeDirectory);
}

TEST_F(SystemTest, ShortPathNamesExistingPathsOnly) {
  // Spaces and a four-letter extension do not fit the 8.3 form, so on Windows the short name can
  // differ from this one. The test therefore checks that the result leads to a file, not how it is
  // spelled.
  const String file = scratch_.makeFile("a long file name.text", "abc");
  const String shortName = shortPathName(file);
  ASSERT_FALSE(shortName.empty());
  EXPECT_EQ(probeFile(shortName).code(), 0u) << shortName.str();  // names the same file
  if (kPathSeparator == '/') {
    EXPECT_EQ(shortName, file);
  }
  // A path that does not exist gives an empty string, which is how a caller tells the failure.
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
  ASSERT_TRUE(tempPath(temporary).ok());
  String root = String();
  if (kPathSeparator == '\\') root = temporary.substr(0, 3);  // "C:\"
  // An empty root asks for the current drive. Natively root stays empty, so there both rounds ask
  // the same question.
  for (const String& asked : {String(), root}) {
    SCOPED_TRACE(asked.str());
    DiskSpace space;
    const Result answered = diskFreeSpace(asked, space);
    ASSERT_TRUE(answered.ok()) << answered.code();
    // A product above zero means that neither factor is zero.
    EXPECT_GT(space.sectorsPerCluster * space.bytesPerSector, 0u);
    EXPECT_GT(space.totalClusters, 0u);
    EXPECT_LE(space.freeClusters, space.totalClusters);
  }
}

TEST_F(SystemTest, OnLinuxAPathThatDoesNotExistYetAnswersForItsNearestDirectory) {
  if (kPathSeparator != '/') GTEST_SKIP() << "Windows asks for drive roots only";
  DiskSpace existing;
  DiskSpace below;
  ASSERT_TRUE(diskFreeSpace(scratch_.path(), existing).ok());
  ASSERT_TRUE(diskFreeSpace(scratch_.at("not/yet/made"), below).ok());
  // The number of free clusters is not compared, as other programs may change it between the two
  // calls. Equal block size and total are taken as the sign of the same file system.
  EXPECT_EQ(below.bytesPerSector, existing.bytesPerSector);
  EXPECT_EQ(below.totalClusters, existing.totalClusters);
}

// ---- Registry and drives ----------------------------------------------------

TEST_F(SystemTest, RegistryReadsFindWhatIsThereAndReportWhatIsMissing) {
  testing_support::TestRegistry registry;
  const bool written = registry.setText("app", "Home", "C:\\jre");
  EXPECT_EQ(written, kPathSeparator == '\\');  // Linux has no registry
  RegistryKey key;
  // A marker text: a failed read must leave the caller's string as it was.
  String text = "unchanged";
  EXPECT_EQ(key.readText("Home", text).code(), kErrorInvalidHandle);  // not open
  EXPECT_EQ(key.open(RegistryRoot::kCurrentUser, registry.baseKey() + "\\missing").code(),
            kErrorFileNotFound);
  const uint32_t opened = key.open(RegistryRoot::kCurrentUser, registry.baseKey() + "\\app").code();
  // Without a registry an existing key cannot be told from a missing one: both opens give the same
  // number, and the test ends here.
  if (!written) {
    EXPECT_EQ(opened, kErrorFileNotFound);
    EXPECT_EQ(text.str(), "unchanged");
    return;
  }
  ASSERT_EQ(opened, 0u);
  ASSERT_EQ(key.readText("Home", text).code(), 0u);
  EXPECT_EQ(text.str(), "C:\\jre");
  EXPECT_EQ(key.readText("Other", text).code(), kErrorFileNotFound);
  // The missing value must not clear the text read just before.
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
    // The variable holds the roots separated by colons, and their order is kept, as the checks by
    // index below require.
    ASSERT_TRUE(setEnvironment("TW_DRIVE_ROOTS", first + ":" + second).ok());
  }
  StringList roots;
  ASSERT_TRUE(fixedDriveRoots(roots).ok());
  ASSERT_GE(roots.count(), 1);
  for (int32_t i = 0; i < roots.count(); ++i) {
    // The roots come without a separator at the end. On Windows "C:" alone would mean the current
    // directory of that drive, so the separator has to be added before the path is used.
    EXPECT_TRUE(isDirectory(roots.at(i) + String(1, kPathSeparator))) << roots.at(i).str();
    EXPECT_FALSE(excludedFromDiskScan(roots.at(i) + String(1, kPathSeparator)));
  }
  if (kPathSeparator == '/') {
    ASSERT_EQ(roots.count(), 2);
    EXPECT_EQ(roots.at(0), first);
    EXPECT_EQ(roots.at(1), second);
    EXPECT_EQ(probeFile(roots.at(1) + String(1, kPathSeparator) + "marker").code(), 0u);
  }
  EXPECT_FALSE(excludedFromDiskScan(withTrailingSeparator(first)));
}

// ---- Test hooks ----------------------------------------------------------------

using test_hooks::InjectedFailure;
using test_hooks::Operation;

TEST_F(SystemTest, AnInjectedFailureFailsTheChosenCallsThenDisarms) {
  for (const char* name : {"a", "b", "c"}) scratch_.makeFile(name, name);
  const String all = joinPath(scratch_.path(), "*");
  // Each lambda makes its own listing or name, so one call of it reaches the chosen operation once
  // and the numbers of calls and failures below hold for all rows.
  const struct {
    const char* what;
    Operation operation;
    std::function<Result()> call;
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
         const Result opened = listing.open(all, entry);
         // Opening is another operation than the one armed in this row, so it succeeds and next is
         // what fails.
         return opened.ok() ? listing.next(entry) : opened;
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
      // Two failures are armed. The first two calls fail, the third passes through and is still
      // counted, hence 3 calls but 2 failures.
      InjectedFailure failure(c.operation, kErrorDiskFull, 2);
      for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(c.call().code(), kErrorDiskFull);
      }
      EXPECT_TRUE(c.call().ok());
      EXPECT_EQ(failure.calls(), 3u);
      EXPECT_EQ(failure.failures(), 2u);
    }
    {
      // Without a count the hook fails each call until it goes out of scope.
      InjectedFailure failure(c.operation, kErrorAccessDenied);
      for (int attempt = 0; attempt < 3; ++attempt) EXPECT_FALSE(c.call().ok());
      EXPECT_EQ(failure.failures(), 3u);
    }
    EXPECT_TRUE(c.call().ok()) << "still failing after the hook went";
  }
}

TEST_F(SystemTest, InjectedErrorNumbersReachTheResultUnchanged) {
  // Also numbers that share an errno value on Linux or have none there.
  const uint32_t errors[] = {kErrorFileNotFound, kErrorPathNotFound,
                             kErrorAccessDenied, kErrorNoMoreFiles,
                             kErrorFileExists,   kErrorAlreadyExists,
                             kErrorDirectory,    kErrorDiskFull,
                             21 /* not ready */, 1117 /* I/O device error */};
  for (uint32_t error : errors) {
    // Lives for one round, so the hook of one number is gone before the next is armed.
    InjectedFailure failure(Operation::kTempFileName, error);
    String name;
    EXPECT_EQ(tempFileName(scratch_.path(), "LRE", name).code(), error);
  }
}

TEST_F(SystemTest, AFailedListingOpenLeavesTheListingClosed) {
  scratch_.makeFile("a", "a");
  DirectoryListing listing;
  DirectoryEntry entry;
  {
    InjectedFailure failure(Operation::kListingOpen, kErrorAccessDenied, 1);
    EXPECT_FALSE(listing.open(joinPath(scratch_.path(), "*"), entry).ok());
  }
  // The hook is gone and next was never armed, so this error comes from the listing itself being
  // closed.
  EXPECT_EQ(listing.next(entry).code(), kErrorInvalidHandle);
}

TEST_F(SystemTest, AFixedDiskSpaceIsTheAnswerForEveryRoot) {
  // Stands for a disk with clusters of 8 * 512 = 4096 bytes, of which 3 are free, or 12288 bytes.
  DiskSpace fixed;
  fixed.sectorsPerCluster = 8;
  fixed.bytesPerSector = 512;
  fixed.freeClusters = 3;
  fixed.totalClusters = 1000;
  {
    test_hooks::FixedDiskSpace answer(fixed);
    for (const String& root : {String(), scratch_.path()}) {
      DiskSpace space;
      ASSERT_TRUE(diskFreeSpace(root, space).ok());
      EXPECT_EQ(space.sectorsPerCluster, 8u);
      EXPECT_EQ(space.bytesPerSector, 512u);
      EXPECT_EQ(space.freeClusters, 3u);
      EXPECT_EQ(space.totalClusters, 1000u);
    }
    // One call for each of the two roots; the count is taken before the injected failure below, so
    // that call does not enter it.
    EXPECT_EQ(answer.calls(), 2u);
    InjectedFailure failure(Operation::kDiskFreeSpace, kErrorPathNotFound, 1);
    DiskSpace space;
    EXPECT_EQ(diskFreeSpace(String(), space).code(),
              kErrorPathNotFound);  // the failure comes first
  }
  // Both hooks are out of scope here, so the answer comes from the real disk again. The check
  // relies on that disk not having exactly 1000 clusters.
  DiskSpace space;
  ASSERT_TRUE(diskFreeSpace(String(), space).ok());
  EXPECT_NE(space.totalClusters, 1000u);
}

TEST_F(SystemTest, SkippedSleepsAreCountedNotWaited) {
  test_hooks::SkippedSleeps sleeps;
  sleepMilliseconds(3600 * 1000);  // an hour: the test would time out
  sleepMilliseconds(200);
  EXPECT_EQ(sleeps.count(), 2u);
  // The total adds up what was asked for, 3600000 + 200 = 3600200 milliseconds, though no time was
  // spent waiting.
  EXPECT_EQ(sleeps.totalMilliseconds(), 3600u * 1000u + 200u);
}

}  // namespace
}  // namespace tw::sys
