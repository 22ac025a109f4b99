/*
 * Builds small zip archives in memory, places them in a made-up launcher file and lets
 * BundledRuntime unpack them into a scratch cache. The fixture's pack prepares the file and the
 * entry, unpack plays one run, and leftovers shows what stayed in the runtimes folder, which is
 * how the failure tests see that nothing was left behind. The last two tests pin down the
 * behaviour of file locks and folder moves that the unpacking relies on.
 */
#include "runtime/bundled_runtime.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/testing/scratch_directory.h"
#include "core/testing/test_files.h"
#include "payload/file_layout.h"
#include "platform/test_hooks.h"
#include "platform/testing/fake_machine.h"

namespace tw {
namespace {

using testing_support::exists;
using testing_support::FakeMachine;
using testing_support::readFile;
using testing_support::RunLogCapture;
using testing_support::ScratchDirectory;
using testing_support::writeFile;

constexpr bool kWindows = kPathSeparator == '\\';
// Sixteen digits four times over make the 64 lower-case ones that hashOf asks for.
const char kHash[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Low byte first, as zip files store their numbers: 0x1234 becomes 34 12.
void put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

struct Member {
  std::string name;
  std::string data;
  uint32_t mode;
};

// A stored (uncompressed) zip archive of members, as the packer lays one out.
std::string storedZip(const std::vector<Member>& members) {
  std::string local;
  std::string central;
  for (const Member& m : members) {
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
    // The fields that the local header and the central directory share, built once so that the two
    // agree.
    std::string fields;
    put16(fields, 20);
    put16(fields, 0x800);
    put16(fields, 0);
    put16(fields, 0);
    put16(fields, 0x21);
    put32(fields, crc);
    // Written twice because a stored member has the same size packed and unpacked.
    put32(fields, static_cast<uint32_t>(m.data.size()));
    put32(fields, static_cast<uint32_t>(m.data.size()));
    // Taken before the member's header is appended, so it is where that header starts; the first
    // member gets 0.
    const auto offset = static_cast<uint32_t>(local.size());
    put32(local, 0x04034b50);
    local += fields;
    put16(local, static_cast<uint32_t>(m.name.size()));
    put16(local, 0);
    local += m.name + m.data;
    put32(central, 0x02014b50);
    put16(central, 0x031E);
    central += fields;
    put16(central, static_cast<uint32_t>(m.name.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    // The Unix mode belongs in the upper 16 bits: octal 0100755 is 0x81ED and gives 0x81ED0000.
    put32(central, m.mode << 16);
    put32(central, offset);
    central += m.name;
  }
  std::string end;
  put32(end, 0x06054b50);
  put16(end, 0);
  put16(end, 0);
  put16(end, static_cast<uint32_t>(members.size()));
  put16(end, static_cast<uint32_t>(members.size()));
  put32(end, static_cast<uint32_t>(central.size()));
  // The central directory follows the local part directly, so the size of that part is also the
  // directory's offset. It counts from the start of the archive, not of the launcher file.
  put32(end, static_cast<uint32_t>(local.size()));
  put16(end, 0);
  return local + central + end;
}

const char* ownJava() { return kWindows ? "bin/java.exe" : "bin/java"; }

// Two files of 70300 bytes together. lib/modules alone is larger than the 61439 bytes of one
// progress step.
std::vector<Member> runtimeMembers() {
  return {{"bin/", "", 040755},
          {ownJava(), std::string(300, 'j'), 0100755},
          {"lib/", "", 040755},
          {"lib/modules", std::string(70000, 'm'), 0100644}};
}

// A launcher file that holds the archive behind some bytes, the entry
// that names it, and a cache folder of the test's own.
class BundledRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { pack(runtimeMembers()); }

  // A test may call this again with other members: it replaces both the launcher file and the
  // entry that SetUp made.
  void pack(const std::vector<Member>& members) {
    const std::string archive = storedZip(members);
    const std::string prefix(1234, 'p');
    ASSERT_TRUE(writeFile(scratch_.at("launcher"), prefix + archive));
    context_.settings.launcherPath = scratch_.at("launcher");
    entry_ = std::make_unique<FileIndexEntry>(
        kRuntimeArchive, 0, static_cast<uint32_t>(archive.size()),
        static_cast<uint32_t>(prefix.size()), String("runtime-") + kHash + ".zip");
    uint32_t files = 0;
    uint32_t bytes = 0;
    for (const Member& m : members) {
      // Folders are left out, as unpackInto counts only files. The usual members give 2 files and
      // 70300 bytes.
      if (m.name.back() == '/') continue;
      ++files;
      bytes += static_cast<uint32_t>(m.data.size());
    }
    entry_->setCompressed(files, bytes);
    machine_.setVariable("TW_CACHE_DIR", scratch_.at("cache"));
  }

  String runtimes() const { return scratch_.at("cache/runtimes"); }
  String home() const { return joinPath(runtimes(), kHash); }

  // A new object for each call, as in a new run; a second home() on the same object would only
  // repeat its first answer.
  String unpack() {
    BundledRuntime runtime(context_, machine_, *entry_);
    return runtime.home();
  }

  // The names in the runtimes folder other than the lock file.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    sys::DirectoryListing listing;
    sys::DirectoryEntry entry;
    // A runtimes folder that cannot be opened gives an empty list too.
    for (sys::Result r = listing.open(joinPath(runtimes(), "*"), entry); r.ok();
         r = listing.next(entry)) {
      const std::string name = entry.name.str();
      if (name != "." && name != ".." && name != std::string(kHash) + ".lock")
        names.push_back(name);
    }
    return names;
  }

  ScratchDirectory scratch_;
  FakeMachine machine_;
  RunContext context_;
  std::unique_ptr<FileIndexEntry> entry_;
};

TEST_F(BundledRuntimeTest, UnpacksOnceAndFindsItAfterwards) {
  RunLogCapture log(context_);
  EXPECT_EQ(unpack(), home());
  EXPECT_EQ(readFile(joinPath(home(), "lib" + String(1, kPathSeparator) + "modules")).size(),
            70000u);
  EXPECT_TRUE(runtimeFolderIsWhole(home()));
  EXPECT_NE(log.text().find("Unpacking the bundled runtime"), std::string::npos);
  // Has to come before the second unpack, whose message goes into the same log.
  EXPECT_EQ(log.text().find("Found the bundled runtime"), std::string::npos);
  EXPECT_EQ(unpack(), home());
  EXPECT_NE(log.text().find("Found the bundled runtime in the cache at " + home().str()),
            std::string::npos);
  EXPECT_EQ(leftovers(), std::vector<std::string>{kHash});
}

// The two changes fail at different points: a deleted file has no identity to read, and the
// overwritten one has 5 bytes where the record says 70000. The second round starts from the folder
// that the first one repaired.
TEST_F(BundledRuntimeTest, AFolderThatLostOrChangedAFileIsUnpackedAgain) {
  ASSERT_EQ(unpack(), home());
  const String modules = joinPath(joinPath(home(), "lib"), "modules");
  for (const std::string& change : {std::string("gone"), std::string("shorter")}) {
    if (change == "gone") {
      ASSERT_TRUE(sys::deleteFile(modules).ok());
    } else {
      ASSERT_TRUE(writeFile(modules, "short"));
    }
    EXPECT_FALSE(runtimeFolderIsWhole(home())) << change;
    RunLogCapture log(context_);
    EXPECT_EQ(unpack(), home()) << change;
    EXPECT_NE(log.text().find("is damaged; unpacking it again"), std::string::npos) << change;
    EXPECT_EQ(readFile(modules).size(), 70000u) << change;
    // Also shows that the damaged folder, moved aside under another name, is gone.
    EXPECT_EQ(leftovers(), std::vector<std::string>{kHash}) << change;
  }
}

TEST_F(BundledRuntimeTest, ADiskThatFillsWhileUnpackingLeavesNoFolder) {
  {
    // The first block of lib/modules fills the disk (the run logs nowhere,
    // so that only the unpacking writes).
    sys::test_hooks::InjectedFailure full(sys::faults::Operation::kFileWrite, sys::kErrorDiskFull,
                                          sys::test_hooks::InjectedFailure::kEveryCall, 1);
    EXPECT_EQ(unpack(), String());
    // Makes sure that the empty result came from the injected failure.
    EXPECT_GE(full.failures(), 1u);
  }
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_EQ(unpack(), home());  // once there is room again
}

TEST_F(BundledRuntimeTest, ADiskWithoutRoomForTheRuntimeIsNamedInTheMessage) {
  RunLogCapture log(context_);
  {
    sys::DiskSpace space;
    // 10 free clusters of 512 bytes are 5120 bytes, too few for the 70300 declared.
    space.sectorsPerCluster = 1;
    space.bytesPerSector = 512;
    space.freeClusters = 10;
    space.totalClusters = 1000;
    sys::test_hooks::FixedDiskSpace full(space);
    EXPECT_EQ(unpack(), String());
  }
  EXPECT_NE(log.text().find("Not using the bundled runtime: the disk is full"), std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find("nothing of it was kept"), std::string::npos);
  // The fresh folder exists before the space is checked, so it must have been removed again.
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(BundledRuntimeTest, MoreBytesThanTheIndexDeclaresAreRefusedBeforeAnyIsWritten) {
  // The count of 2 is right, so it is the size that gets the archive refused: 70300 bytes against
  // 1000.
  entry_->setCompressed(2, 1000);
  RunLogCapture log(context_);
  EXPECT_EQ(unpack(), String());
  EXPECT_NE(log.text().find("than the index declares (1000)"), std::string::npos) << log.text();
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(BundledRuntimeTest, ANameTheLauncherKeepsForItselfIsRefused) {
  std::vector<Member> members = runtimeMembers();
  // This member would lie where unpackInto writes its own record.
  members.push_back({kRuntimeRecordName, "0 bin/nothing\n", 0100644});
  pack(members);
  RunLogCapture log(context_);
  EXPECT_EQ(unpack(), String());
  EXPECT_NE(log.text().find("a name the launcher keeps for itself"), std::string::npos);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(BundledRuntimeTest, UnusedFoldersGoUnlessARunHoldsThem) {
  ASSERT_EQ(unpack(), home());
  // Counted from time 0, so day 200 is now and a use 91 days ago falls on day 109.
  const uint64_t now = 200u * 86400u;
  const struct {
    std::string name;
    uint64_t usedDaysAgo;
    bool held;
    bool kept;
  } cases[] = {
      {std::string(64, 'a'), 91, false, false},
      {std::string(64, 'b'), 91, true, true},
      {std::string(64, 'c'), 89, false, true},
      {std::string(64, 'd'), 200, false, false},  // no time recorded reads as never used
  };
  // Keeps the locks held until the test ends, beyond the removal.
  std::vector<std::unique_ptr<sys::FileLock>> locks;
  for (const auto& c : cases) {
    const String folder = joinPath(runtimes(), c.name.c_str());
    ASSERT_TRUE(sys::createDirectory(folder).ok());
    ASSERT_TRUE(writeFile(joinPath(folder, "file"), "x"));
    // 200 stands for no record at all: the time then reads as 0, and 0 + 90 days lies before day
    // 200.
    if (c.usedDaysAgo < 200) {
      ASSERT_TRUE(writeFile(joinPath(folder, kRuntimeUsedName),
                            std::to_string(now - c.usedDaysAgo * 86400u) + "\n"));
    }
    if (c.held) {
      locks.push_back(std::make_unique<sys::FileLock>());
      ASSERT_TRUE(locks.back()->holdShared(folder + ".lock").ok());
    }
  }
  RunLogCapture log(context_);
  // The folder of the run itself, old as it may be, stays.
  removeUnusedRuntimes(context_, runtimes(), kHash, now);
  for (const auto& c : cases) {
    EXPECT_EQ(sys::isDirectory(joinPath(runtimes(), c.name.c_str())), c.kept) << c.name;
  }
  EXPECT_TRUE(runtimeFolderIsWhole(home()));
  // Only the b folder can cause this line, being both old enough and held; the c folder is too
  // recent for its lock to be tried.
  EXPECT_NE(log.text().find("a launcher uses it"), std::string::npos);
}

TEST_F(BundledRuntimeTest, OnlyARecordOfUseOlderThanTheHourIsWrittenAnew) {
  ASSERT_EQ(unpack(), home());
  const String used = joinPath(home(), kRuntimeUsedName);
  const uint64_t now = sys::currentTimeSeconds();
  // The record just within the hour keeps 30 seconds in hand, because unpack reads the clock
  // again, later than now.
  const struct {
    const char* name;
    std::string text;  // the record before the run; empty: none
    bool recent;
    bool rewritten;
  } cases[] = {
      {"a minute ago", std::to_string(now - 60) + "\n", true, false},
      {"just within the hour", std::to_string(now - kRecentUseSeconds + 30) + "\n", true, false},
      {"two hours ago", std::to_string(now - 7200) + "\n", false, true},
      {"a day ahead", std::to_string(now + 86400) + "\n", false, true},
      {"not a number", "soon\n", false, true},
      {"missing", "", false, true},
  };
  for (const auto& c : cases) {
    if (c.text.empty()) {
      // The time of use is not among the files that the record lists, so the folder stays whole
      // without it and unpack finds it in the cache.
      ASSERT_TRUE(sys::deleteFile(used).ok()) << c.name;
    } else {
      ASSERT_TRUE(writeFile(used, c.text)) << c.name;
    }
    EXPECT_EQ(runtimeUseIsRecent(home(), now), c.recent) << c.name;
    EXPECT_EQ(unpack(), home()) << c.name;
    const std::string after = readFile(used);
    if (c.rewritten) {
      const uint64_t recorded = std::stoull(after);
      // The new time must lie between the start of the test and this moment, both included.
      EXPECT_GE(recorded, now) << c.name;
      EXPECT_LE(recorded, sys::currentTimeSeconds()) << c.name;
    } else {
      EXPECT_EQ(after, c.text) << c.name;
    }
  }
}

// prepare holds such a lock shared during a run and removeUnusedRuntimes asks for it alone, so
// both directions must exclude each other. Separate lock objects in one process are enough to show
// it.
TEST(FileLockTest, AHolderAloneExcludesTheSharedOnesAndTheOtherWay) {
  ScratchDirectory scratch;
  const String path = scratch.at("x.lock");
  sys::FileLock first;
  sys::FileLock second;
  sys::FileLock alone;
  ASSERT_TRUE(first.holdShared(path).ok());
  ASSERT_TRUE(second.holdShared(path).ok());
  EXPECT_TRUE(alone.holdAlone(path).is(sys::kErrorSharingViolation));
  first.release();
  second.release();
  ASSERT_TRUE(alone.holdAlone(path).ok());
  // Uses an object that has already released its lock, so the refusal comes from the holder alone.
  EXPECT_TRUE(first.holdShared(path).is(sys::kErrorSharingViolation));
}

// prepare depends on this: the error tells it that target is taken, and a folder another launcher
// put there must come through untouched.
TEST(MoveDirectoryTest, NeverReplacesWhatIsThere) {
  ScratchDirectory scratch;
  const String from = scratch.at("from");
  const String to = scratch.at("to");
  ASSERT_TRUE(sys::createDirectory(from).ok());
  ASSERT_TRUE(writeFile(joinPath(from, "a"), "1"));
  ASSERT_TRUE(sys::createDirectory(to).ok());
  ASSERT_TRUE(writeFile(joinPath(to, "b"), "2"));
  EXPECT_TRUE(sys::moveDirectory(from, to).is(sys::kErrorAlreadyExists));
  EXPECT_TRUE(exists(joinPath(to, "b")));
  EXPECT_FALSE(exists(joinPath(to, "a")));
  const String other = scratch.at("other");
  // After the refused move the source is still complete and can go to a free name.
  ASSERT_TRUE(sys::moveDirectory(from, other).ok());
  EXPECT_TRUE(exists(joinPath(other, "a")));
}

}  // namespace
}  // namespace tw
