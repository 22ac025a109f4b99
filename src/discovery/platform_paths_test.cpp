/*
 * Runs the search for known homes against real folders, links and environment variables, and the
 * splitting of PATH on plain strings. The fixture clears JAVA_HOME and PATH before each test,
 * builds fake homes in a scratch directory and turns the result into pairs of home and origin.
 * Most tests then set the variables, compare the whole list in order and check the log. Failures
 * that are hard to produce with real folders are injected.
 */
#include "discovery/platform_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/testing/scratch_directory.h"
#include "core/testing/test_files.h"
#include "platform/saved_variable.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using testing_support::RunLogCapture;
using testing_support::ScratchDirectory;

// The separator decides the platform at run time, so the Windows and Linux values of a case both
// have to compile everywhere.
const bool kWindows = sys::kPathSeparator == '\\';
const char kListSeparator = kWindows ? ';' : ':';
const char* const kJava = kWindows ? "java.exe" : "java";

using Known = std::vector<std::pair<std::string, std::string>>;  // home, origin

class PlatformPathsTest : public ::testing::Test {
 protected:
  // A JVM installed on the test machine would otherwise turn up in the results.
  void SetUp() override {
    (void)sys::removeEnvironment("JAVA_HOME");
    (void)sys::setEnvironment("PATH", "");
  }

  // A JVM home at relative (written with '/') holding bin/java(.exe).
  std::string jdk(const std::string& relative) {
    std::string partial;
    for (size_t i = 0; i <= relative.size(); ++i) {
      // partial ends just before each slash, so parents are made before their children:
      // "jvm/jdk-17" makes jvm, then jvm/jdk-17. A second home below jvm asks for that folder
      // again.
      if (i == relative.size() || relative[i] == '/') scratch_.makeDir(partial);
      if (i < relative.size()) partial += relative[i];
    }
    scratch_.makeDir(relative + "/bin");
    // The file only has to exist, because the search looks at attributes and links and never
    // starts it.
    scratch_.makeFile(relative + "/bin/" + kJava);
    return at(relative);
  }

  std::string at(const std::string& relative) const { return scratch_.at(relative).str(); }

  // Adds no quotes, so an entry that contains the separator has to bring its own.
  static std::string list(const std::vector<std::string>& entries) {
    std::string joined;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) joined += kListSeparator;
      joined += entries[i];
    }
    return joined;
  }

  Known known() {
    Known result;
    for (const KnownJava& java : knownJavaHomes(context_, realMachine())) {
      result.emplace_back(java.home.str(), java.origin.str());
    }
    return result;
  }

  // Being members, these two are constructed before SetUp changes the variables, so they meet the
  // original values.
  sys::ScopedVariable savedPath_{"PATH"};
  sys::ScopedVariable savedJavaHome_{"JAVA_HOME"};
  RunContext context_;
  ScratchDirectory scratch_;
  // Needs context_ and so must stay declared after it.
  RunLogCapture log_{context_};
};

// JAVA_HOME is taken at its word: the missing folder is listed too, since judging it is left to
// whoever uses the list. Quotes and outer blanks are removed before the checks for an empty and a
// relative value.
TEST_F(PlatformPathsTest, JavaHomeComesFirstAsItIsWritten) {
  const std::string home = jdk("jdk-17");
  const std::string missing = at("no-such-jdk");
  struct Case {
    const char* name;
    bool set;
    std::string value;
    Known expected;
    std::string warning;  // empty: none
  } cases[] = {
      {"a JVM", true, home, {{home, "JAVA_HOME"}}, ""},
      {"a missing folder, checked like any other", true, missing, {{missing, "JAVA_HOME"}}, ""},
      {"in double quotes", true, "\"" + home + "\"", {{home, "JAVA_HOME"}}, ""},
      {"unset", false, "", {}, ""},
      {"empty", true, "", {}, "WARNING: JAVA_HOME is set but empty; it names no JVM.\n"},
      {"blanks", true, "  ", {}, "WARNING: JAVA_HOME is set but empty; it names no JVM.\n"},
      // A relative home would be taken from whatever the current directory is.
      {"relative",
       true,
       "jdk-17",
       {},
       "WARNING: JAVA_HOME jdk-17 is not an absolute path; no java is taken from it.\n"},
      {"relative to a drive or a dot",
       true,
       kWindows ? "C:jdk-17" : "./jdk-17",
       {},
       std::string("WARNING: JAVA_HOME ") + (kWindows ? "C:jdk-17" : "./jdk-17") +
           " is not an absolute path; no java is taken from it.\n"},
  };
  for (const Case& c : cases) {
    // A capture for each case keeps the warning of one from counting in the next.
    RunLogCapture log{context_};
    if (c.set) {
      (void)sys::setEnvironment("JAVA_HOME", String(c.value));
    } else {
      (void)sys::removeEnvironment("JAVA_HOME");
    }
    EXPECT_EQ(known(), c.expected) << c.name;
    if (!c.warning.empty()) {
      // The whole log is compared, so a second warning would fail the case as well. The dashes are
      // the line that opens the log.
      EXPECT_EQ(log.text(), "------------------\n" + c.warning) << c.name;
    } else {
      EXPECT_FALSE(log.exists()) << c.name << ": " << log.text();
    }
  }
}

// PATH holds eight entries but adds only two homes. The empty ones and the folder without java
// give nothing, bin21 leads to the home that JAVA_HOME already named, and the second bin17 repeats
// the first.
TEST_F(PlatformPathsTest, EachJavaAlongPathLeadsToItsHomeOnce) {
  const std::string jdk17 = jdk("jvm/jdk-17");
  const std::string jdk21 = jdk("jvm/jdk-21");
  // The folder name contains the list separator of the platform, so this entry survives only if
  // quotes suspend the splitting.
  const std::string spaced = jdk(kWindows ? "Program Files/Java;jdk" : "opt/java:jdk");
  scratch_.makeDir("empty-bin");
  const std::string bin17 = jdk17 + std::string(1, sys::kPathSeparator) + "bin";
  const std::string bin21 = jdk21 + std::string(1, sys::kPathSeparator) + "bin";
  const std::string binSpaced = spaced + std::string(1, sys::kPathSeparator) + "bin";
  (void)sys::setEnvironment("JAVA_HOME", String(jdk21));
  (void)sys::setEnvironment("PATH", String(list({"", at("empty-bin"), "  " + bin17 + "  ", "",
                                                 "\"" + binSpaced + "\"", bin21, bin17, ""})));
  EXPECT_EQ(known(), (Known{{jdk21, "JAVA_HOME"}, {jdk17, bin17}, {spaced, binSpaced}}));
  // A PATH folder without java and a repeated home are ordinary and must not be logged.
  EXPECT_FALSE(log_.exists()) << log_.text();
}

TEST_F(PlatformPathsTest, AJavaReachedThroughALinkLeadsToTheLinkedHome) {
  const std::string home = jdk("jvm/jdk-17.0.2");
  scratch_.makeDir("links");
  const String link = scratch_.at("links/java-bin");
  // The link stands for the bin folder, not for the java file, so links in the middle of the path
  // have to be resolved too. Without that the home would be the scratch directory, the folder
  // above "links".
  if (!sys::test_hooks::makeDirectoryLink(link, scratch_.at("jvm/jdk-17.0.2/bin"))) {
    GTEST_SKIP() << "no directory links here";
  }
  (void)sys::setEnvironment("PATH", link);
  const Known found = known();
  ASSERT_EQ(found.size(), 1u) << log_.text();
  // The origin stays the PATH entry as the user wrote it; only the home is resolved.
  EXPECT_EQ(found[0].second, link.str());
  // Under Wine the resolved path may name the drive differently; it ends
  // in the linked home all the same.
  const std::string tail = std::string(1, sys::kPathSeparator) + "jvm" +
                           std::string(1, sys::kPathSeparator) + "jdk-17.0.2";
  ASSERT_GE(found[0].first.size(), tail.size());
  EXPECT_EQ(found[0].first.substr(found[0].first.size() - tail.size()), tail) << found[0].first;
  // On Linux the scratch path is expected to come back unchanged, so the full home can be compared
  // there.
  if (!kWindows) {
    EXPECT_EQ(found[0].first, home);
  }
}

// A java on PATH that is a link to nothing (a JDK removed, its
// alternatives link left behind) names no home; the entries after it count.
TEST_F(PlatformPathsTest, ABrokenLinkOnPathIsAWarningAndTheRestGoOn) {
  if (kWindows) GTEST_SKIP() << "file links are a Linux matter here";
  const std::string home = jdk("jdk-17");
  const std::string bin = home + "/bin";
  scratch_.makeDir("broken");
  scratch_.makeDir("broken/bin");
  const String link = scratch_.at("broken/bin/java");
  // On Linux a symbolic link is made the same way for a file and a folder, so this helper also
  // serves for java itself. Its target is never created.
  ASSERT_TRUE(sys::test_hooks::makeDirectoryLink(link, scratch_.at("removed/jdk/bin/java")));
  (void)sys::setEnvironment("PATH", String(list({at("broken/bin"), bin})));
  EXPECT_EQ(known(), (Known{{home, bin}}));
  const std::string warning = "WARNING: " + link.str() + " in PATH is a broken link: ";
  const size_t at = log_.text().find(warning);
  ASSERT_NE(at, std::string::npos) << log_.text();
  // The system's text for the error follows.
  EXPECT_GT(log_.text().find('\n', at), at + warning.size()) << log_.text();
}

// A relative entry costs only itself: the absolute one after it still gives its home. An entry of
// two quotes is empty once they are removed and counts as silently as a blank one.
TEST_F(PlatformPathsTest, EntriesThatCannotBeUsedAreWarnings) {
  const std::string home = jdk("jdk-17");
  const std::string bin = home + std::string(1, sys::kPathSeparator) + "bin";
  struct Case {
    const char* name;
    std::string path;
    Known expected;
    std::string warning;
  } cases[] = {
      {"a relative entry",
       list({"bin", bin}),
       {{home, bin}},
       "WARNING: The PATH entry bin is not an absolute path; no java is taken from it.\n"},
      {"only separators and blanks", list({"", " ", "\"\""}), {}, ""},
  };
  for (const Case& c : cases) {
    RunLogCapture log{context_};
    (void)sys::setEnvironment("PATH", String(c.path));
    EXPECT_EQ(known(), c.expected) << c.name;
    if (c.warning.empty()) {
      EXPECT_FALSE(log.exists()) << c.name << ": " << log.text();
    } else {
      EXPECT_EQ(log.text(), "------------------\n" + c.warning) << c.name;
    }
  }
}

TEST_F(PlatformPathsTest, AnUnreadableFolderIsAWarningAndTheRestGoOn) {
  const std::string home = jdk("jdk-17");
  const std::string bin = home + std::string(1, sys::kPathSeparator) + "bin";
  (void)sys::setEnvironment("JAVA_HOME", String(home));
  (void)sys::setEnvironment("PATH", String(list({at("locked"), bin})));
  // The first look fails as a folder without read access does.
  sys::test_hooks::InjectedFailure denied(sys::faults::Operation::kFileAttributes,
                                          sys::kErrorAccessDenied, 1);
  EXPECT_EQ(known(), (Known{{home, "JAVA_HOME"}}));  // the second entry is that home again
  // Shows that the failure was really used up, and so that the warning below comes from it.
  EXPECT_EQ(denied.failures(), 1u);
  EXPECT_NE(log_.text().find(std::string("WARNING: Unable to look for ") + kJava +
                             " in the PATH entry " + at("locked") + ": "),
            std::string::npos)
      << log_.text();
}

struct EntriesCase {
  std::string path;
  std::vector<std::string> entries;
};

// Quotes only switch the splitting off and on and are then dropped: "a;b";c gives a;b and c on
// Windows. A quote that is never closed keeps all later separators, so the last case is a single
// entry.
TEST(PathEntriesTest, SplitsAtTheListSeparatorOutsideQuotes) {
  const std::string s(1, kListSeparator);
  const EntriesCase cases[] = {
      {"", {}},
      {s + s, {}},
      {"a" + s + "b", {"a", "b"}},
      {" a " + s + "\tb", {"a", "b"}},
      {"\"a" + s + "b\"" + s + "c", {"a" + s + "b", "c"}},
      {"\"a\"" + s + "\"\"", {"a"}},
      {"\"unclosed" + s + "b", {"unclosed" + s + "b"}},
  };
  for (const EntriesCase& c : cases) {
    std::vector<std::string> entries;
    // The entries become standard strings so that a failed comparison prints readable text.
    for (const String& entry : pathEntries(String(c.path))) entries.push_back(entry.str());
    EXPECT_EQ(entries, c.entries) << c.path;
  }
}

}  // namespace
}  // namespace tw
