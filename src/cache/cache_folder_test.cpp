/*
 * Tests where the cache folder is placed, how it is made and when it is refused. The placement
 * test only computes paths from a fake machine's variables; the others go through openCacheFolder,
 * two of them on a scratch directory and one with no variable set at all. A refusal must also show
 * in the run log, which RunLogCapture collects.
 */
#include "cache/cache_folder.h"

#include <gtest/gtest.h>

#include "core/testing/scratch_directory.h"
#include "core/testing/test_files.h"
#include "platform/testing/fake_machine.h"

namespace tw {
namespace {

using testing_support::FakeMachine;
using testing_support::RunLogCapture;
using testing_support::ScratchDirectory;

constexpr bool kWindows = kPathSeparator == '\\';

TEST(CacheFolderTest, WhereTheFolderIsMeantToBe) {
  // One table serves both systems: rows set variables of Windows and Linux together, and only the
  // column of the system built for is compared. With nothing set, Windows still has the folder
  // beside Temp, while Linux gets an empty path.
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> variables;
    const char* windows;
    const char* linux;
  } cases[] = {
      {"the variable wins",
       {{"TW_CACHE_DIR", kWindows ? "D:\\cache\\" : "/srv/cache/"},
        {"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"},
        {"XDG_CACHE_HOME", "/x"},
        {"HOME", "/home/u"}},
       "D:\\cache",
       "/srv/cache"},
      {"an empty variable counts as unset",
       {{"TW_CACHE_DIR", ""}, {"LOCALAPPDATA", "C:\\Local\\"}, {"HOME", "/home/u"}},
       "C:\\Local\\Tarrowind\\cache",
       "/home/u/.cache/tarrowind"},
      {"the user's places",
       {{"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"},
        {"XDG_CACHE_HOME", "/var/cache/u/"},
        {"HOME", "/home/u"}},
       "C:\\Users\\u\\AppData\\Local\\Tarrowind\\cache",
       "/var/cache/u/tarrowind"},
      {"a relative XDG_CACHE_HOME is passed over",
       {{"XDG_CACHE_HOME", "cache"}, {"HOME", "/home/u"}},
       "C:\\Users\\u\\Local Settings\\Tarrowind\\cache",
       "/home/u/.cache/tarrowind"},
      {"nothing known", {}, "C:\\Users\\u\\Local Settings\\Tarrowind\\cache", ""},
  };
  for (const auto& c : cases) {
    FakeMachine machine;
    for (const auto& [name, value] : c.variables) machine.setVariable(name, value);
    EXPECT_EQ(cacheFolderPath(machine, "C:\\Users\\u\\Local Settings\\Temp\\"),
              kWindows ? c.windows : c.linux)
        << c.what;
  }
}

TEST(CacheFolderTest, MakesTheMissingFoldersOnTheWay) {
  ScratchDirectory scratch;
  FakeMachine machine;
  RunContext context;
  // Both a and b are missing, so makeFolders has to recurse twice before it can create cache.
  const String wanted = scratch.at("a/b/cache");
  machine.setVariable("TW_CACHE_DIR", wanted);
  String folder;
  ASSERT_TRUE(openCacheFolder(context, machine, folder));
  EXPECT_EQ(folder, wanted);
  EXPECT_TRUE(sys::isDirectory(wanted));
  ASSERT_TRUE(openCacheFolder(context, machine, folder));  // and uses one that is there
}

TEST(CacheFolderTest, AFileInThePlaceOfTheFolderIsNotUsed) {
  ScratchDirectory scratch;
  FakeMachine machine;
  RunContext context;
  RunLogCapture log(context);
  const String blocked = scratch.makeFile("blocked");
  // The first path fails because it exists but is no directory; blocked/cache fails one level up,
  // when its parent would have to be made.
  for (const String& wanted : {blocked, joinPath(blocked, "cache")}) {
    machine.setVariable("TW_CACHE_DIR", wanted);
    String folder;
    EXPECT_FALSE(openCacheFolder(context, machine, folder)) << wanted.str();
  }
  EXPECT_NE(log.text().find("Not using the cache at " + blocked.str()), std::string::npos)
      << log.text();
}

TEST(CacheFolderTest, NoFolderMeansNoCache) {
  if (kWindows) GTEST_SKIP() << "Windows always has the temporary folder's parent";
  FakeMachine machine;
  RunContext context;
  RunLogCapture log(context);
  String folder;
  // With no variables, cacheFolderPath returns an empty path, and the call ends before anything on
  // disk is touched.
  EXPECT_FALSE(openCacheFolder(context, machine, folder));
  EXPECT_NE(log.text().find("no folder for it is known"), std::string::npos);
}

}  // namespace
}  // namespace tw
