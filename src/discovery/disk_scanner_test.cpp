/*
 * Tests the scanner in two ways: single paths are handed straight to visitFile, without a disk,
 * and small trees in a scratch directory are walked for real. A recording listener keeps the
 * reported paths and can end the scan after a set number. The walking tests reduce those paths to
 * sorted homes, so the order in which the disk lists its folders does not matter.
 */
#include "discovery/disk_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/paths.h"
#include "core/run_context.h"
#include "core/testing/scratch_directory.h"
#include "platform/saved_variable.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using testing_support::ScratchDirectory;

// Paths below are written with backslashes; the platform's separator
// replaces them.
String native(const std::string& path) {
  // Works on a copy. Names and paths both go through here, so they agree on the separator.
  std::string result = path;
  std::replace(result.begin(), result.end(), '\\', kPathSeparator);
  return String(result);
}

class RecordingListener : public ExecutableListener {
 public:
  bool onExecutableFound(const String& path) override {
    found.push_back(path.str());
    // Zero means that the scan is never ended. Otherwise the report that brings the count up to
    // the limit already returns true.
    return stopAt > 0 && static_cast<int>(found.size()) >= stopAt;
  }
  std::vector<std::string> found;
  int stopAt = 0;
};

StringList namesOf(std::initializer_list<const char*> names) {
  StringList list;
  for (const char* name : names) list.append(native(name));
  return list;
}

TEST(DiskScannerTest, ReportsAPathOnceForEveryNameItEndsIn) {
  // A path can match the first two names at once, since the longer one ends in the shorter. The
  // empty name must add no report to any case.
  const StringList names = namesOf({"java.exe", "jre\\bin\\java.exe", ""});
  struct Case {
    const char* path;
    int reports;
  } cases[] = {
      {"C:\\java.exe", 1},  // shorter than the longer name
      {"java.exe", 1},      // the name itself
      {"C:\\jdk\\jre\\bin\\java.exe", 2},
      {"C:\\jdk\\JRE\\Bin\\JAVA.EXE", 2},  // letter case ignored
      {"C:\\jdk\\bin\\java.exe", 1},
      {"C:\\jdk\\myjre\\bin\\java.exe", 1},  // the longer name needs a separator before it
      {"C:\\jdk\\myjava.exe", 0},
      {"C:\\jdk\\java.exe.bak", 0},
      {"C:\\jdk\\java.ex", 0},
      {"", 0},  // the empty name matches nothing
  };
  // A new listener for each case starts its count at zero.
  for (const Case& c : cases) {
    RecordingListener listener;
    RunContext context;
    DiskScanner scanner(context, names, native("C:\\TEMP"), listener);
    // False because the listener never asks to stop, even where it was called.
    EXPECT_FALSE(scanner.visitFile(native(c.path)));
    EXPECT_EQ(static_cast<int>(listener.found.size()), c.reports) << c.path;
    for (const std::string& found : listener.found) EXPECT_EQ(found, native(c.path).str());
  }
}

TEST(DiskScannerTest, AListenerThatEndsTheScanHearsOfNoFurtherName) {
  const StringList names = namesOf({"java.exe", "bin\\java.exe"});
  RecordingListener listener;
  // The path below ends in both names, so without the stop there would be two reports.
  listener.stopAt = 1;
  RunContext context;
  DiskScanner scanner(context, names, native("C:\\TEMP"), listener);
  EXPECT_TRUE(scanner.visitFile(native("C:\\jdk\\bin\\java.exe")));
  EXPECT_EQ(listener.found.size(), 1u);
}

// The JVM homes (directories of bin/java) that a scan of root reports.
std::vector<std::string> scannedHomes(const String& root, const String& baseTempDir) {
  const StringList names = namesOf({"bin\\java"});
  RecordingListener listener;
  RunContext context;
  DiskScanner scanner(context, names, baseTempDir, listener);
  // The root needs its closing separator, and the walk must run to its end, as this listener never
  // stops it.
  EXPECT_FALSE(scanner.walk(withTrailingSeparator(root)));
  std::vector<std::string> homes;
  const std::string suffix = native("\\bin\\java").str();
  for (const std::string& path : listener.found) {
    EXPECT_GT(path.size(), root.length() + suffix.size()) << path;
    // Cuts off the root with its separator and the /bin/java at the end. For a root of 10
    // characters followed by /jdk/bin/java, the path has 23, and 23 - 10 - 1 - 9 leaves the 3
    // characters of jdk.
    homes.push_back(
        path.substr(root.length() + 1, path.size() - root.length() - 1 - suffix.size()));
  }
  std::sort(homes.begin(), homes.end());
  return homes;
}

TEST(DiskScannerTest, LeavesOutTheBaseTemporaryDirectoryAndTopLevelRecycleFolders) {
  ScratchDirectory scratch;
  // Pairs around each limit: RECYCL is one letter short of the prefix, recycle.bin2 goes on after
  // it, the folders in data are not at the top, and Temp2 only begins like the temporary folder.
  const char* homes[] = {"jdk",          "RECYCLER",      "Recycled",      "RECYCLE",
                         "recycle.bin2", "data/RECYCLER", "data/Recycled", "Temp",
                         "Temp2",        "data/Temp",     "RECYCL"};
  for (const char* home : homes) {
    std::string path;
    // Makes each parent before its child: data/Temp creates data at the slash and data/Temp at the
    // end of the text.
    for (const char* c = home;; ++c) {
      if (*c == '/' || *c == '\0') scratch.makeDir(path);
      if (*c == '\0') break;
      path += *c;
    }
    scratch.makeDir(std::string(home) + "/bin");
    scratch.makeFile(std::string(home) + "/bin/java");
  }
  // The base temporary directory is compared without regard to letter case.
  const String baseTemp = scratch.at("TEMP");
  // What remains of the eleven: the four top-level recycle folders and Temp are left out.
  std::vector<std::string> expected{"RECYCL",
                                    "Temp2",
                                    native("data\\RECYCLER").str(),
                                    native("data\\Recycled").str(),
                                    native("data\\Temp").str(),
                                    "jdk"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(scannedHomes(scratch.path(), baseTemp), expected);
}

TEST(DiskScannerTest, LeavesOutTheSystemsTemporaryFolder) {
  ScratchDirectory scratch;
  // Listed with tmp ahead of tmp/jdk, so the parent exists first. A JVM directly in the temporary
  // folder and one deeper in it must both stay unseen.
  for (const char* home : {"jdk", "tmp", "tmp/jdk"}) {
    scratch.makeDir(home);
    scratch.makeDir(std::string(home) + "/bin");
    scratch.makeFile(std::string(home) + "/bin/java");
  }
  // The system's temporary folder, here a folder of the scanned tree, is
  // left out even when the run's base directory is another one.
  const char* variable = kPathSeparator == '\\' ? "TMP" : "TMPDIR";
  sys::ScopedVariable saved(variable);
  // Has to happen before scannedHomes builds its scanner, whose constructor asks for the system's
  // temporary folder.
  ASSERT_TRUE(sys::setEnvironment(variable, scratch.at("tmp")).ok());
  EXPECT_EQ(scannedHomes(scratch.path(), scratch.at("base")), std::vector<std::string>{"jdk"});
}

TEST(DiskScannerTest, ADirectoryLinkIsNotFollowed) {
  ScratchDirectory scratch;
  scratch.makeDir("jdk");
  scratch.makeDir("jdk/bin");
  scratch.makeFile("jdk/bin/java");
  scratch.makeDir("loops");
  // Both links lead back to the root that contains them, so following either would find jdk again
  // below it.
  if (!sys::test_hooks::makeDirectoryLink(scratch.at("loops/up"), scratch.path()) ||
      !sys::test_hooks::makeDirectoryLink(scratch.at("loops/again"), scratch.path())) {
    GTEST_SKIP() << "directory links can be made under Wine only";
  }
  // Followed, the two links would make the walk grow without end.
  EXPECT_EQ(scannedHomes(scratch.path(), scratch.at("temp")), std::vector<std::string>{"jdk"});
}

}  // namespace
}  // namespace tw
