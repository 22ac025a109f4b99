// Platform hints with patterns and registry views, against registry keys
// that each test writes (Windows only: Linux has no registry).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/message_text.h"
#include "core/testing/test_files.h"
#include "discovery/hint_patterns.h"
#include "discovery/platform_hint.h"
#include "platform/test_hooks.h"
#include "platform/testing/test_registry.h"

namespace tw {
namespace {

using testing_support::RunLogCapture;

// The context and the registry key are built anew for each test, so no test sees keys or log lines
// of another. homes() keeps the order in which the resolver appends, and comparing its result with
// a list therefore checks the order as well as the content.
class PlatformHintPatternTest : public ::testing::Test {
 protected:
  // The homes of a hint written below the test's key.
  std::vector<std::string> homes(const std::string& hintBelowBase) {
    std::vector<ResolvedHome> resolved;
    // The hint gets a leading backslash here. EachMatchReportsTheKeyItWasReadFrom also passes one
    // without it, so both spellings have to resolve.
    resolvePlatformHint(context_, realMachine(),
                        String("\\" + registry_.hintPrefix().str() + "\\" + hintBelowBase),
                        resolved);
    std::vector<std::string> result;
    for (const ResolvedHome& home : resolved) result.push_back(home.home.str());
    return result;
  }

  RunContext context_;
  testing_support::TestRegistry registry_;
};

using Homes = std::vector<std::string>;

// Newest first means by the numbers in the version: 17.0.10 precedes 17.0.9, where plain text
// order would put 17.0.9 in front. The keys are written in a different order from the one
// expected, so creation order cannot pass for sorting.
TEST_F(PlatformHintPatternTest, AStarSegmentStandsForEverySubkeyNewestFirst) {
  for (const char* version : {"17.0.9", "17.0.10", "11.0.2", "1.8"}) {
    ASSERT_TRUE(registry_.setText(String(std::string("Vendor\\JDK\\") + version), "JavaHome",
                                  String(std::string("C:\\jdk-") + version)));
  }
  ASSERT_TRUE(registry_.setText("Vendor\\JDK\\21\\Other", "", "x"));  // no JavaHome: passed over
  // The layout of an installer that writes version, VM and MSI keys.
  ASSERT_TRUE(registry_.setText("Maker\\JDK\\17.0.9.9\\hotspot\\MSI", "Path", "C:\\hs17"));
  ASSERT_TRUE(registry_.setText("Maker\\JDK\\21.0.1.12\\hotspot\\MSI", "Path", "C:\\hs21"));
  // This has the highest version below Maker, but another VM segment. It must be absent when the
  // hint says hotspot and come first when that segment is a star too, which shows that the fixed
  // segments after a star still filter.
  ASSERT_TRUE(registry_.setText("Maker\\JDK\\22.0.0.1\\openj9\\MSI", "Path", "C:\\j9"));
  // A key whose default value the whole path names.
  ASSERT_TRUE(registry_.setText("Fallback\\7\\JavaHome", "", "C:\\fallback7"));
  struct Case {
    const char* hint;
    Homes expected;
  } cases[] = {
      {"Vendor\\JDK\\*\\JavaHome",
       {"C:\\jdk-17.0.10", "C:\\jdk-17.0.9", "C:\\jdk-11.0.2", "C:\\jdk-1.8"}},
      {"Maker\\JDK\\*\\hotspot\\MSI\\Path", {"C:\\hs21", "C:\\hs17"}},
      {"Maker\\*\\*\\*\\MSI\\Path", {"C:\\j9", "C:\\hs21", "C:\\hs17"}},
      {"*\\JDK\\*\\hotspot\\MSI\\Path", {"C:\\hs21", "C:\\hs17"}},
      {"Fallback\\*\\JavaHome", {"C:\\fallback7"}},
      {"Vendor\\JDK\\17.0.9\\JavaHome", {"C:\\jdk-17.0.9"}},  // no pattern
      {"Vendor\\JDK\\1*\\JavaHome", {}},  // only a whole "*" segment is a pattern
  };
  for (const auto& c : cases) {
    RunLogCapture log{context_};
    EXPECT_EQ(homes(c.hint), c.expected) << c.hint;
    // Versions that lack the rest of the path, such as 21 below Vendor\JDK, must not cause a log
    // line as long as another one matches. For the hint without any home the log is left
    // unchecked.
    if (!c.expected.empty()) {
      EXPECT_FALSE(log.exists()) << c.hint << ": " << log.text();
    }
  }
}

// The location has to name the real key, with the matched subkey in place of the star and the
// value name still at the end, so that a user can find the entry in the registry.
TEST_F(PlatformHintPatternTest, EachMatchReportsTheKeyItWasReadFrom) {
  ASSERT_TRUE(registry_.setText("Vendor\\JDK\\17\\hotspot", "Path", "C:\\jdk17"));
  std::vector<ResolvedHome> resolved;
  const std::string base = registry_.hintPrefix().str();
  resolvePlatformHint(context_, realMachine(), String(base + "\\Vendor\\JDK\\*\\hotspot\\Path"),
                      resolved);
  ASSERT_EQ(resolved.size(), 1u);
  EXPECT_EQ(resolved[0].location.str(), base + "\\Vendor\\JDK\\17\\hotspot\\Path");
  resolved.clear();
  // The star now stands for JDK instead of 17, and the leading backslash of the hint must reappear
  // in the location.
  resolvePlatformHint(context_, realMachine(),
                      String("\\" + base + "\\Vendor\\*\\17\\hotspot\\Path"), resolved);
  ASSERT_EQ(resolved.size(), 1u);
  EXPECT_EQ(resolved[0].location.str(), "\\" + base + "\\Vendor\\JDK\\17\\hotspot\\Path");
}

// The cut has to come after the sorting. Of the versions 1 to 120 the newest 100 stay, which are
// 120 down to 21; cutting in the order of enumeration could lose the newest ones.
TEST_F(PlatformHintPatternTest, APatternMatchingTooManyKeysIsCutWithAWarning) {
  for (int i = 1; i <= 120; ++i) {
    const std::string version = std::to_string(i);
    ASSERT_TRUE(
        registry_.setText(String("Many\\" + version), "JavaHome", String("C:\\jdk-" + version)));
  }
  RunLogCapture log{context_};
  const Homes found = homes("Many\\*\\JavaHome");
  // The number 100 is also written out in the message below and is behind the last home (120 - 100
  // + 1 = 21), so a change of kMaxMatches means changing all three.
  ASSERT_EQ(found.size(), PatternLimits::kMaxMatches);
  EXPECT_EQ(found.front(), "C:\\jdk-120");
  EXPECT_EQ(found.back(), "C:\\jdk-21");
  EXPECT_NE(log.text().find("matches more than 100 keys; only the first 100, newest first, are "
                            "tried."),
            std::string::npos)
      << log.text();
}

TEST_F(PlatformHintPatternTest, AKeyThatCannotBeEnumeratedIsAWarning) {
  // The key exists and would give a home, so the empty result below comes from the injected
  // failure and not from a missing key.
  ASSERT_TRUE(registry_.setText("Vendor\\JDK\\17", "JavaHome", "C:\\jdk17"));
  RunLogCapture log{context_};
  sys::test_hooks::InjectedFailure denied(sys::faults::Operation::kRegistrySubkeys,
                                          sys::kErrorAccessDenied);
  EXPECT_TRUE(homes("Vendor\\JDK\\*\\JavaHome").empty());
  // The warning names the key whose subkeys were asked for, which is the part of the path before
  // the star.
  EXPECT_NE(log.text().find("WARNING: Unable to list the subkeys of " + registry_.baseKey().str() +
                            "\\Vendor\\JDK for platform hint "),
            std::string::npos)
      << log.text();
}

// A 32-bit launcher on 64-bit Windows reads HKEY_LOCAL_MACHINE\SOFTWARE in
// the 64-bit view first, then in the 32-bit one. The views exist only
// there, so this test also runs in a 64-bit Wine prefix (see
// tests/integration/test_registry_views.py).
TEST(RegistryViewTest, UnderWow64TheSixtyFourBitViewComesFirst) {
  RunContext context;
  // Outside WOW64 the single default view is still checked before the test is skipped.
  if (!sys::runsUnderWow64()) {
    EXPECT_EQ(registryViews(realMachine()),
              std::vector<sys::RegistryView>{sys::RegistryView::kDefault});
    GTEST_SKIP() << "not a 32-bit program on 64-bit Windows";
  }
  EXPECT_EQ(registryViews(realMachine()),
            (std::vector<sys::RegistryView>{sys::RegistryView::k64Bit, sys::RegistryView::k32Bit}));
  // This comes after the skip, so the key below the local machine root is made only where the two
  // views exist.
  testing_support::TestRegistry registry(sys::RegistryRoot::kLocalMachine);
  using sys::RegistryView;
  // The same key and value name hold different data in each view, so the home found tells which
  // view was read.
  ASSERT_TRUE(registry.setText("Both", "JavaHome", "C:\\jdk64", RegistryView::k64Bit));
  ASSERT_TRUE(registry.setText("Both", "JavaHome", "C:\\jdk32", RegistryView::k32Bit));
  ASSERT_TRUE(registry.setText("Only64\\17", "JavaHome", "C:\\only64", RegistryView::k64Bit));
  ASSERT_TRUE(registry.setText("Only32\\8", "JavaHome", "C:\\only32", RegistryView::k32Bit));
  // expected and views run in parallel: the home at an index was read from the view at the same
  // index.
  struct Case {
    const char* hint;
    Homes expected;
    std::vector<RegistryView> views;
    int warnings;  // only a hint that no view can read warns
  } cases[] = {
      {"Both\\JavaHome",
       {"C:\\jdk64", "C:\\jdk32"},
       {RegistryView::k64Bit, RegistryView::k32Bit},
       0},
      {"Only64\\*\\JavaHome", {"C:\\only64"}, {RegistryView::k64Bit}, 0},
      {"Only32\\8\\JavaHome", {"C:\\only32"}, {RegistryView::k32Bit}, 0},
      {"Neither\\JavaHome", {}, {}, 1},
  };
  for (const Case& c : cases) {
    RunLogCapture log{context};
    std::vector<ResolvedHome> resolved;
    // One hint without a pattern can give two homes, one from each view, so Both\JavaHome yields
    // jdk64 and then jdk32.
    resolvePlatformHint(context, realMachine(), registry.hintPrefix() + "\\" + c.hint, resolved);
    Homes found;
    std::vector<RegistryView> views;
    for (const ResolvedHome& home : resolved) {
      found.push_back(home.home.str());
      views.push_back(home.view);
    }
    EXPECT_EQ(found, c.expected) << c.hint;
    EXPECT_EQ(views, c.views) << c.hint;
    const std::string text = log.text();
    int warnings = 0;
    // Each search starts one character after the last hit; otherwise it would find the same
    // warning forever.
    for (size_t at = text.find("WARNING:"); at != std::string::npos;
         at = text.find("WARNING:", at + 1)) {
      ++warnings;
    }
    // For Only32 the 64-bit view has no such key, yet no warning may appear because the other view
    // gives a home. Neither fails in both views and must warn once, not once for each view.
    EXPECT_EQ(warnings, c.warnings) << c.hint << ": " << text;
  }
}

}  // namespace
}  // namespace tw
