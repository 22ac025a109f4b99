// Writing embedded files to disk: block by block with a progress step per
// block, compressed entries as stored, and the error number of a failed write.
#include "payload/extraction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/paths.h"
#include "core/message_codes.h"
#include "core/message_text.h"
#include "core/run_settings.h"
#include "core/testing/recording_status.h"
#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "payload/payload_writer.h"
#include "payload/testing/payload_support.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using testing_support::readFile;
using testing_support::tempPath;
using testing_support::writeFile;

// Adds nothing to its base; it gives the plain tests a suite name and lets the parameterized suite
// below share the same setting.
class ExtractionFixture : public testing_support::PackedLauncherTest {};

// Creates the file exclusively, so it returns false when something is already at path. The close
// comes first in the final condition, so the file is closed even after a failed write.
bool writeTextFile(const String& path, const std::string& text) {
  sys::File file;
  if (!file.createExclusively(path).ok()) return false;
  const bool written = file.write(text.data(), static_cast<uint32_t>(text.size())).ok();
  return file.close().ok() && written;
}

// An entry size in bytes and the progress steps it must give: the size divided by the block size,
// rounded up. The values used below fit a block of 61439 bytes.
struct BlockCase {
  uint32_t size;
  int32_t steps;
};

class ExtractionTest : public ExtractionFixture, public testing::WithParamInterface<BlockCase> {};

// The packer starts each entry at a page boundary, where the system can
// copy without passing the bytes through memory; files of older packers
// hold them back to back behind the stub. Both copy the same bytes with
// the same progress steps.
TEST_P(ExtractionTest, CopiesBlockByBlockWhereverTheEntryLies) {
  std::string content(GetParam().size, 'x');
  // The alphabet repeats every 26 bytes and 61439 is 26 * 2363 + 1, so each block starts one
  // letter later than the one before it. A block that is swapped, repeated or left out therefore
  // changes the content.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  for (const bool aligned : {true, false}) {
    SCOPED_TRACE(aligned ? "at a page boundary" : "back to back");
    // Each case has its own name: the cases may run at the same time.
    const std::string name =
        "data" + std::to_string(GetParam().size) + (aligned ? "-aligned" : "-packed") + ".bin";
    context_.settings.launcherPath =
        aligned ? launcher({packed(name, content, kApplicationArchive, 0)})
                : backToBackLauncher(name, content);
    FileIndex index;
    index.readIndexOf(context_, context_.settings.launcherPath, false);
    ASSERT_EQ(index.entryCount(), 1);
    // Makes sure the two rounds really differ in layout; if both entries were aligned, the second
    // round would repeat the first.
    EXPECT_EQ(index.entryAt(0)->offset() % kEntryAlignment == 0, aligned);
    String directory(::testing::TempDir().c_str());
    // Both rounds share one display, so without the reset the second would be compared with the
    // sum of both.
    status_.steps = 0;
    String path = extractEntry(context_, *index.entryAt(0), directory);
    files_.push_back(path.cStr());
    EXPECT_EQ(path, joinPath(directory, String(name.c_str())));
    // Compared as a plain condition so that a failure does not print contents of up to 2.4 million
    // bytes.
    EXPECT_TRUE(readFile(path.cStr()) == content) << "the extracted bytes differ";
    EXPECT_EQ(status_.steps, GetParam().steps);
  }
}

// The sizes lie around the block edges: 61439 bytes fill one block, 61440 need a second for the
// last byte, and an empty entry never enters the copy loop and shows no step. The scratch buffer
// holds 16 blocks, so 983024 bytes just fill it and 983025 exceed it by one.
INSTANTIATE_TEST_SUITE_P(Blocks, ExtractionTest,
                         testing::Values(BlockCase{174, 1}, BlockCase{61439, 1},
                                         BlockCase{61440, 2}, BlockCase{0, 0},
                                         // 16 blocks move in one copy
                                         BlockCase{16 * 61439, 16}, BlockCase{16 * 61439 + 1, 17},
                                         BlockCase{40 * 61439 - 5, 40}),
                         [](const testing::TestParamInfo<BlockCase>& info) {
                           // Test names may hold letters and digits but no blanks or signs, and
                           // the sizes are all different, so the names are unique.
                           return "Bytes" + std::to_string(info.param.size);
                         });

// The unpacked size and file count enter the check for room alone; the copy takes the entry's
// stored length, so 1000 bytes arrive and not 5000.
TEST_F(ExtractionFixture, CompressedEntryIsWrittenAsStored) {
  PackedFile archive = packed("big.cab", std::string(1000, 'z'), kJvmInstaller, 0);
  archive.compressed = true;
  archive.decompressedFileCount = 3;
  archive.decompressedSize = 5000;
  context_.settings.launcherPath = launcher({archive});
  FileIndex index;
  index.readIndexOf(context_, context_.settings.launcherPath, false);
  String path = extractEntry(context_, *index.entryAt(0), String(::testing::TempDir().c_str()));
  files_.push_back(path.cStr());
  EXPECT_EQ(readFile(path.cStr()).size(), 1000u);
}

// A disk of 512-byte clusters with only so many of them free.
sys::DiskSpace clustersFree(uint32_t freeClusters) {
  sys::DiskSpace space;
  // One sector of 512 bytes per cluster makes the cluster size 512, the unit in which the cases
  // below count.
  space.sectorsPerCluster = 1;
  space.bytesPerSector = 512;
  space.freeClusters = freeClusters;
  space.totalClusters = 100000;
  return space;
}

// The room asked for counts what a compressed entry unpacks to: 1000
// stored bytes that unpack to 5000 bytes in 3 files need room for 6000
// bytes in 4 files, 11 clusters and one of slack per file.
TEST_F(ExtractionFixture, RoomForAnEntryThatUnpacksToGigabytesIsCountedWithoutWrapping) {
  // The need is 1000 + 4294963200 bytes in two files, against 2000000 * 512 = 1024000000 bytes
  // free. Held in a signed 32-bit number, the unpacked size would read as -4096 and the sum as
  // -3096, which would fit on any disk.
  PackedFile archive = packed("huge-installer.cab", std::string(1000, 'z'), kJvmInstaller, 0);
  archive.compressed = true;
  archive.decompressedFileCount = 1;
  archive.decompressedSize = 0xFFFFF000u;  // with the stored bytes, past 4 GiB in 32 bits
  context_.settings.launcherPath = launcher({archive});
  FileIndex index;
  index.readIndexOf(context_, context_.settings.launcherPath, false);
  const String directory(::testing::TempDir().c_str());
  const String target = joinPath(directory, "huge-installer.cab");
  // A file left by an earlier run would make the check at the end fail although nothing was
  // written now.
  std::remove(target.cStr());
  sys::test_hooks::FixedDiskSpace disk(clustersFree(2000000));  // about 1 GB free
  EXPECT_THROW(extractEntry(context_, *index.entryAt(0), directory), LauncherException);
  EXPECT_FALSE(testing_support::fileExists(target.cStr())) << "written without room";
}

TEST_F(ExtractionFixture, RoomForACompressedEntryCountsWhatItUnpacksTo) {
  PackedFile archive = packed("room-installer.cab", std::string(1000, 'z'), kJvmInstaller, 0);
  archive.compressed = true;
  archive.decompressedFileCount = 3;
  archive.decompressedSize = 5000;
  PackedFile plain = packed("room-plain.jar", std::string(1000, 'p'), kApplicationArchive, 1);
  context_.settings.launcherPath = launcher({archive, plain});
  FileIndex index;
  index.readIndexOf(context_, context_.settings.launcherPath, false);
  // `entry` is the position in the launcher's index: 0 is the compressed archive, 1 the plain
  // file. The archive needs 6000 / 512 = 11 clusters plus 4 for its files, so 15 suffice and 14 do
  // not. Five clusters would hold the stored bytes but not the unpacked ones, which shows that
  // both are counted.
  const struct {
    int32_t entry;
    uint32_t freeClusters;
    bool written;
  } cases[] = {
      {0, 15, true}, {0, 14, false}, {0, 5, false},
      {1, 2, true},  {1, 1, false},  // 1000 bytes in one file: two clusters
  };
  const String directory(::testing::TempDir().c_str());
  for (const auto& c : cases) {
    const FileIndexEntry& entry = *index.entryAt(c.entry);
    SCOPED_TRACE(entry.name().str() + " with " + std::to_string(c.freeClusters) + " clusters");
    const String target = joinPath(directory, entry.name());
    // The cases reuse two names, and the round with 15 free clusters leaves a file that the next
    // round, with 14, expects to be absent.
    std::remove(target.cStr());
    sys::test_hooks::FixedDiskSpace disk(clustersFree(c.freeClusters));
    if (c.written) {
      EXPECT_EQ(extractEntry(context_, entry, directory), target);
      EXPECT_EQ(readFile(target.cStr()).size(), 1000u);
      files_.push_back(target.cStr());
    } else {
      try {
        extractEntry(context_, entry, directory);
        // Ends the whole test, not just this round, so the later cases do not run after a missing
        // exception.
        FAIL() << "no exception";
      } catch (const LauncherException& failure) {
        // The message is the plain text for lack of room with no error number in it, because the
        // check failed before a write was tried.
        EXPECT_EQ(failure.message(),
                  messageForCode(kMessageWriteFile) + messageForCode(kMessageDiskSpace));
      }
      EXPECT_FALSE(testing_support::fileExists(target.cStr())) << "written without room";
    }
    // The free space is asked for once per extraction, whether or not the entry is then written.
    // The hook is made anew in each round, so the count starts at zero.
    EXPECT_EQ(disk.calls(), 1u);
  }
}

TEST_F(ExtractionFixture, UnknownFreeSpaceFailsBeforeAnythingIsWritten) {
  context_.settings.launcherPath =
      launcher({packed("unknown-space.bin", "abc", kApplicationArchive, 0)});
  FileIndex index;
  index.readIndexOf(context_, context_.settings.launcherPath, false);
  const String directory(::testing::TempDir().c_str());
  const String target = joinPath(directory, "unknown-space.bin");
  std::remove(target.cStr());
  // Fails the query itself instead of reporting a small disk, which takes a different way out than
  // too few free clusters.
  sys::test_hooks::InjectedFailure noAnswer(sys::test_hooks::Operation::kDiskFreeSpace,
                                            21 /* the device is not ready */);
  try {
    extractEntry(context_, *index.entryAt(0), directory);
    FAIL() << "no exception";
  } catch (const LauncherException& failure) {
    // The failed query is reported with the system's text for error 21; it must not be passed off
    // as a full disk.
    EXPECT_EQ(failure.message(), "GetDiskFreeSpace failed  ==>  " + systemErrorText(21));
  }
  EXPECT_FALSE(testing_support::fileExists(target.cStr()));
}

TEST_F(ExtractionFixture, UnwritableTargetGivesTheErrorNumber) {
  context_.settings.launcherPath = launcher({packed("data.bin", "abc", kApplicationArchive, 0)});
  FileIndex index;
  index.readIndexOf(context_, context_.settings.launcherPath, false);
  // The target's directory does not exist, so the failure comes from creating the file, after the
  // check for room has passed.
  String missing = joinPath(String(::testing::TempDir().c_str()), "no-such-directory-for-tw");
  try {
    extractEntry(context_, *index.entryAt(0), missing);
    FAIL() << "no exception";
  } catch (const LauncherException& failure) {
    String message = failure.message();
    // "Error writing file = " is 21 characters long; the number follows it directly.
    EXPECT_EQ(message.substr(0, 21), "Error writing file = ");
    // 2 is the C library's number for a missing file or directory, and this failure still carries
    // the advice about disk space.
    EXPECT_NE(message.find("2 There may not be enough temporary disk space."), String::npos)
        << message.cStr();
  }
}

TEST_F(ExtractionFixture, AFailedWriteGivesTheCLibrarysNumberForIt) {
  // A full disk reads 28 on both platforms, as the C library numbers it.
  context_.settings.launcherPath =
      launcher({packed("full-disk.bin", std::string(70000, 'f'), kApplicationArchive, 0)});
  FileIndex index;
  index.readIndexOf(context_, context_.settings.launcherPath, false);
  // Set up after the launcher has been packed and its index read, so the failing write is the
  // extraction's own.
  sys::test_hooks::InjectedFailure full(sys::test_hooks::Operation::kFileWrite,
                                        sys::kErrorDiskFull);
  try {
    extractEntry(context_, *index.entryAt(0), String(::testing::TempDir().c_str()));
    FAIL() << "no exception";
  } catch (const LauncherException& failure) {
    // A search from the back that may start no later than position 0 finds the text only at the
    // very beginning, so this tests a prefix.
    EXPECT_EQ(failure.message().str().rfind("Error writing file = 28 There may not be enough", 0),
              0u)
        << failure.message().cStr();
  }
  // The copy stops at the first failed write and is not tried again, so the injected error is met
  // once although 70000 bytes are more than one block.
  EXPECT_EQ(full.failures(), 1u);
}

// Into a directory of the run's own, what is already at the entry's name
// (an earlier entry of that name, or a link someone planted) is never
// written through: the entry's file is made anew and the link's target
// keeps its content.
TEST_F(ExtractionFixture, IntoTheRunsOwnDirectoryNothingIsWrittenThrough) {
  // `own` plays the run's directory that receives the entries; `outside` and the file in it stand
  // for what a planted link could reach.
  String outside;
  String own;
  ASSERT_TRUE(sys::makeTempDirectory(String(::testing::TempDir().c_str()), "TWO", outside).ok());
  ASSERT_TRUE(sys::makeTempDirectory(String(::testing::TempDir().c_str()), "TWR", own).ok());
  const String victim = joinPath(outside, "victim.txt");
  ASSERT_TRUE(writeTextFile(victim, "the other user's"));
  const struct {
    const char* what;
    // Puts the obstacle at the entry's path; false means that it could not be made here, and the
    // case is skipped.
    std::function<bool(const String&)> plant;
    // False where a system may refuse to delete the obstacle as a file. The extraction may then
    // throw, but it still must not write through the link.
    bool replacedOnEveryTarget;
  } cases[] = {
      {"nothing there", [](const String&) { return true; }, true},
      {"an earlier entry of the name",
       [](const String& at) { return writeTextFile(at, "earlier entry"); }, true},
      {"a link to a folder",
       [&](const String& at) { return sys::test_hooks::makeDirectoryLink(at, outside); }, false},
      {"a link to a file",
       [&](const String& at) {
         // The separator is tested first, so on Windows no link is tried and the case is skipped
         // there.
         return sys::kPathSeparator == '/' && sys::test_hooks::makeDirectoryLink(at, victim);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The position in the array makes the names entry-0.jar to entry-3.jar, so no case meets what
    // another left in the shared directory.
    const std::string name = std::string("entry-") + std::to_string(&c - cases) + ".jar";
    context_.settings.launcherPath =
        launcher({packed(name, "the entry's bytes", kClasspathArchive, 0)});
    FileIndex index;
    index.readIndexOf(context_, context_.settings.launcherPath, false);
    const String path = joinPath(own, String(name.c_str()));
    if (!c.plant(path)) continue;  // a link this system cannot make from a test
    try {
      // The exclusive creation fails when something is at the path; that is then deleted itself
      // and the creation tried a second time. With nothing there, the first attempt succeeds.
      EXPECT_EQ(extractEntry(context_, *index.entryAt(0), own, TargetDirectory::kRunOwn), path);
      EXPECT_EQ(readFile(path.str()), "the entry's bytes");
      // With the folder link still in place the path would count as a directory, so this shows
      // that a plain file has replaced it.
      EXPECT_FALSE(sys::isDirectory(path));
    } catch (const LauncherException& failure) {
      // Windows deletes no folder link as a file: the entry fails instead.
      EXPECT_FALSE(c.replacedOnEveryTarget) << failure.message().cStr();
    }
    // Checked after success and after an exception alike, since a refused extraction must leave
    // the link's target untouched too.
    EXPECT_EQ(readFile(victim.str()), "the other user's");
    uint32_t attributes = 0;
    // Looks for the entry's name behind the folder link: the lookup has to fail, as nothing may
    // have been created there.
    EXPECT_FALSE(sys::fileAttributes(joinPath(outside, String(name.c_str())), attributes).ok());
    // A folder link that the extraction could not replace cannot be deleted as a file on Windows
    // either, so it is removed as a link.
    if (!sys::deleteFile(path).ok()) (void)sys::test_hooks::removeLink(path);
  }
  (void)sys::deleteFile(victim);
  // A directory can be removed this way only when it is empty, so success also proves that no
  // extra file stayed behind.
  EXPECT_TRUE(sys::removeDirectory(own).ok()) << "something was left in the directory";
  (void)sys::removeDirectory(outside);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// Failures that more room would not cure name the file and the system's
// reason instead of advising more temporary space.
struct RefusedWriteCase {
  // Becomes part of both the test's name and the entry's file name, so it must consist of letters
  // and digits.
  const char* name;
  // The platform's own error number; the message shows it translated by `standardErrorNumber`.
  uint32_t error;
};

class RefusedWriteTest : public testing_support::PackedLauncherTest,
                         public testing::WithParamInterface<RefusedWriteCase> {};

TEST_P(RefusedWriteTest, NamesTheFileAndTheReasonWithoutTheSpaceAdvice) {
  // A name of its own for each case keeps the targets apart when the cases run at the same time.
  const std::string name = std::string("refused-") + GetParam().name + ".bin";
  context_.settings.launcherPath = launcher({packed(name, "abc", kApplicationArchive, 0)});
  FileIndex index;
  index.readIndexOf(context_, context_.settings.launcherPath, false);
  const String directory(::testing::TempDir().c_str());
  const String path = joinPath(directory, String(name.c_str()));
  files_.push_back(path.cStr());
  // The file can be created and the write is what fails, so the path and the reason in the message
  // come from a target that was already open.
  sys::test_hooks::InjectedFailure refused(sys::test_hooks::Operation::kFileWrite,
                                           GetParam().error);
  try {
    extractEntry(context_, *index.entryAt(0), directory);
    FAIL() << "no exception";
  } catch (const LauncherException& failure) {
    const std::string message = failure.message().str();
    // The expected start is the translated number, then an opening parenthesis, the full path and
    // a colon; the system's text follows and is not compared, as it differs between platforms.
    EXPECT_EQ(message.rfind("Error writing file = " +
                                std::to_string(sys::standardErrorNumber(GetParam().error)) + " (" +
                                path.str() + ": ",
                            0),
              0u)
        << message;
    EXPECT_EQ(message.find("disk space"), std::string::npos) << message;
    // The closing parenthesis is the last character, so no advice can follow the system's reason.
    EXPECT_EQ(message.back(), ')') << message;
  }
}

// Four errors that free space cannot cure, in contrast to `sys::kErrorDiskFull` above, whose
// message keeps the advice.
INSTANTIATE_TEST_SUITE_P(Errors, RefusedWriteTest,
                         testing::Values(RefusedWriteCase{"AccessDenied", sys::kErrorAccessDenied},
                                         RefusedWriteCase{"WriteProtect", sys::kErrorWriteProtect},
                                         RefusedWriteCase{"InvalidName", sys::kErrorInvalidName},
                                         RefusedWriteCase{"NameTooLong",
                                                          sys::kErrorFileNameTooLong}),
                         [](const testing::TestParamInfo<RefusedWriteCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tw
