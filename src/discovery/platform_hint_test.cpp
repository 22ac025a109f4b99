/*
 * Checks how platform hints are split, how hive names are recognised and how hints resolve to JVM
 * homes. Splitting and hive names are pure text work and need no registry. The resolving tests use
 * the real machine and look at both results of a call, the homes appended and the warning logged,
 * because a hint may give no home without being an error. Where the system has no registry, the
 * same hints must end in the warning for a missing key.
 */
#include "discovery/platform_hint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/exceptions.h"
#include "core/message_text.h"
#include "core/testing/test_files.h"
#include "platform/test_hooks.h"
#include "platform/testing/test_registry.h"

namespace tw {
namespace {

using testing_support::RunLogCapture;

struct SplitCase {
  const char* hint;
  const char* hive;
  const char* key;
  const char* valueName;
  const char* keyWithValueName;
};

// In the last row one leading backslash is skipped and the second ends the hive at once, so the
// hive is empty and the intended hive name becomes part of the key. Such a hint is later refused
// as having an unknown hive. In the rows without a backslash after the hive, splitting stops early
// and leaves all four parts empty.
const SplitCase kSplitCases[] = {
    {"\\HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\JRE\\1.8\\JavaHome", "HKEY_LOCAL_MACHINE",
     "SOFTWARE\\JavaSoft\\JRE\\1.8", "JavaHome", "SOFTWARE\\JavaSoft\\JRE\\1.8\\JavaHome"},
    // The leading backslash may be left out.
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\JRE\\1.8\\JavaHome", "HKEY_LOCAL_MACHINE",
     "SOFTWARE\\JavaSoft\\JRE\\1.8", "JavaHome", "SOFTWARE\\JavaSoft\\JRE\\1.8\\JavaHome"},
    {"\\HKEY_CURRENT_USER\\Key\\Name", "HKEY_CURRENT_USER", "Key", "Name", "Key\\Name"},
    // Only one backslash after the hive: no key path, the value of the root.
    {"\\HKEY_CURRENT_USER\\Name", "HKEY_CURRENT_USER", "", "Name", "Name"},
    // A trailing backslash names the default value.
    {"\\HKEY_USERS\\Key\\", "HKEY_USERS", "Key", "", "Key\\"},
    // No backslash after the hive: no hive at all.
    {"\\HKEY_LOCAL_MACHINE", "", "", "", ""},
    {"HKEY_LOCAL_MACHINE", "", "", "", ""},
    {"\\\\HKEY_LOCAL_MACHINE\\Key\\Name", "", "HKEY_LOCAL_MACHINE\\Key", "Name",
     "HKEY_LOCAL_MACHINE\\Key\\Name"},
};

TEST(PlatformHintTest, SplitsHintsIntoHiveKeyAndValueName) {
  for (const SplitCase& c : kSplitCases) {
    PlatformHintParts parts = splitPlatformHint(c.hint);
    EXPECT_EQ(parts.hive.str(), c.hive) << c.hint;
    EXPECT_EQ(parts.key.str(), c.key) << c.hint;
    EXPECT_EQ(parts.valueName.str(), c.valueName) << c.hint;
    EXPECT_EQ(parts.keyWithValueName.str(), c.keyWithValueName) << c.hint;
  }
}

TEST(PlatformHintTest, KnowsTheFiveHivesByTheirExactNames) {
  const std::pair<const char*, sys::RegistryRoot> known[] = {
      {"HKEY_LOCAL_MACHINE", sys::RegistryRoot::kLocalMachine},
      {"HKEY_CURRENT_USER", sys::RegistryRoot::kCurrentUser},
      {"HKEY_USERS", sys::RegistryRoot::kUsers},
      {"HKEY_CLASSES_ROOT", sys::RegistryRoot::kClassesRoot},
      {"HKEY_CURRENT_CONFIG", sys::RegistryRoot::kCurrentConfig},
  };
  for (const auto& [name, expected] : known) {
    sys::RegistryRoot root = sys::RegistryRoot::kUsers;
    // The root starts out different from the expected one, so the comparison below can succeed
    // only if registryRootOf really wrote it. kUsers, the usual start value, is itself expected in
    // one row and is swapped there.
    if (expected == sys::RegistryRoot::kUsers) root = sys::RegistryRoot::kLocalMachine;
    EXPECT_TRUE(registryRootOf(name, root)) << name;
    EXPECT_EQ(root, expected) << name;
  }
  // Near misses: an abbreviation, another letter case, a trailing space and the empty name that a
  // badly split hint yields. The last two are root key names Windows knows but the launcher's
  // table does not hold.
  for (const char* name : {"HKLM", "hkey_local_machine", "HKEY_LOCAL_MACHINE ", "", "HKEY_DYN_DATA",
                           "HKEY_PERFORMANCE_DATA"}) {
    sys::RegistryRoot root;
    EXPECT_FALSE(registryRootOf(name, root)) << name;
  }
}

TEST(PlatformHintTest, AnUnknownHiveAbortsWithItsNameAndTheHint) {
  RunContext context;
  struct Case {
    const char* hint;
    const char* message;
  } cases[] = {
      {"\\HKLM\\SOFTWARE\\JavaHome",
       "Invalid hive (HKLM) specified in platform hint (\\HKLM\\SOFTWARE\\JavaHome)."},
      {"\\HKEY_LOCAL_MACHINE",
       "Invalid hive () specified in platform hint (\\HKEY_LOCAL_MACHINE)."},
  };
  for (const Case& c : cases) {
    std::vector<ResolvedHome> homes;
    try {
      resolvePlatformHint(context, realMachine(), c.hint, homes);
      // Records the failure without leaving the loop, so the other hint is still tried.
      ADD_FAILURE() << "no exception for " << c.hint;
    } catch (const LauncherException& failure) {
      EXPECT_EQ(failure.message().str(), c.message);
    }
    // The hive is checked before any registry view is read, so nothing can have been appended when
    // the exception leaves.
    EXPECT_TRUE(homes.empty());
  }
}

TEST(PlatformHintTest, AnEmptyHintNamesNothing) {
  RunContext context;
  RunLogCapture log{context};
  std::vector<ResolvedHome> homes;
  // The empty hint has to return before it is split: its hive name would be empty too, and the
  // call would throw.
  resolvePlatformHint(context, realMachine(), "", homes);
  EXPECT_TRUE(homes.empty());
  EXPECT_FALSE(log.exists());
}

// The warning for a key or value that cannot be read.
std::string unreadableWarning(uint32_t error) {
  // Built with the same systemErrorText as the real warning, so the expectation holds in whatever
  // language the system words its errors.
  std::string text = systemErrorText(error).str();
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());  // as the log reads
  return "------------------\nWARNING: Invalid platform hint: " + text + "\n";
}

TEST(PlatformHintTest, AMissingKeyIsAWarningAndNoHome) {
  RunContext context;
  RunLogCapture log{context};
  std::vector<ResolvedHome> homes;
  resolvePlatformHint(context, realMachine(),
                      "\\HKEY_CURRENT_USER\\Software\\Tarrowind no such key\\JavaHome", homes);
  EXPECT_TRUE(homes.empty());
  // One warning is expected even where two registry views are read, because it is logged after all
  // views have failed, with the error of the first.
  EXPECT_EQ(log.text(), unreadableWarning(sys::kErrorFileNotFound));
}

// Hints that resolve to homes, with values this test writes. Linux has no
// registry, so there every one of them is the warning of a missing key.
TEST(PlatformHintTest, ReadsTheValueOrTheDefaultValueOfTheWholePath) {
  RunContext context;
  testing_support::TestRegistry registry;
  const bool hasRegistry = registry.setText("Vendor\\1.8", "JavaHome", "C:\\JRE");
  if (hasRegistry) {
    ASSERT_TRUE(registry.setText("Vendor\\1.8", "Empty", ""));
    // Fallback is a subkey and not a value of Vendor\1.8. Reading it as a value fails although the
    // key opens, and this sends the resolver to the default value of the subkey.
    ASSERT_TRUE(registry.setText("Vendor\\1.8\\Fallback", "", "C:\\Default"));
    ASSERT_TRUE(registry.setText("Vendor\\1.8\\EmptyFallback", "", ""));
  }
  const std::string base = "HKEY_CURRENT_USER\\" + registry.baseKey().str() + "\\Vendor\\1.8\\";
  // An empty value counts as read: Empty gives no home, no warning and no second attempt at a
  // subkey. EmptyFallback ends the same way, one step later. Missing is neither a value nor a
  // subkey, so its warning carries the error of the second attempt.
  struct Case {
    std::string hint;
    const char* home;  // null: none
    uint32_t warning;  // the error of the warning, 0 for none
  } cases[] = {
      {"\\" + base + "JavaHome", "C:\\JRE", 0},
      {base + "JavaHome", "C:\\JRE", 0},  // without the leading backslash
      {"\\" + base + "Empty", nullptr, 0},
      {"\\" + base + "Fallback", "C:\\Default", 0},
      {"\\" + base + "EmptyFallback", nullptr, 0},
      {"\\" + base + "Missing", nullptr, sys::kErrorFileNotFound},
  };
  for (const Case& c : cases) {
    // A capture for each case, so that a warning from an earlier hint is not taken for one of this
    // hint.
    RunLogCapture log{context};
    std::vector<ResolvedHome> homes;
    resolvePlatformHint(context, realMachine(), String(c.hint), homes);
    if (!hasRegistry) {
      EXPECT_TRUE(homes.empty()) << c.hint;
      EXPECT_EQ(log.text(), unreadableWarning(sys::kErrorFileNotFound)) << c.hint;
      continue;
    }
    // Asserted rather than expected because homes[0] is read next. A count of 1 also shows that a
    // home found in both registry views is listed once.
    ASSERT_EQ(homes.size(), c.home ? 1u : 0u) << c.hint;
    if (c.home) {
      EXPECT_EQ(homes[0].home.str(), c.home) << c.hint;
      // Without a pattern the location is the hint just as written, with or without its leading
      // backslash.
      EXPECT_EQ(homes[0].location.str(), c.hint) << c.hint;
    }
    if (c.warning) {
      EXPECT_EQ(log.text(), unreadableWarning(c.warning)) << c.hint;
    } else {
      EXPECT_FALSE(log.exists()) << c.hint;
    }
  }
}

TEST(PlatformHintTest, AMissingKeyBeforeAPatternIsTheUsualWarning) {
  RunContext context;
  RunLogCapture log{context};
  std::vector<ResolvedHome> homes;
  // The key missing here lies before the "*", so its error is handed back as that of the whole
  // hint. A key missing below a matched subkey would be passed over in silence instead.
  resolvePlatformHint(context, realMachine(),
                      "\\HKEY_CURRENT_USER\\Software\\Tarrowind no such key\\JDK\\*\\JavaHome",
                      homes);
  EXPECT_TRUE(homes.empty());
  EXPECT_EQ(log.text(), unreadableWarning(sys::kErrorFileNotFound));
}

}  // namespace
}  // namespace tw
