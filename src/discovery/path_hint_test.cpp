/*
 * Checks the expansion of path hints mostly against real folders in a scratch directory, and once
 * against a fake machine that lists a name which cannot be named again. The fixture translates
 * between '/' in the tests and the system's separator, so the same hints and results serve Windows
 * and Linux. It also captures the log of its context, because a hint that gives fewer folders than
 * expected must either stay silent or warn, depending on the reason. The last tests try
 * PatternLimits and matchesNamePattern alone, without folders.
 */
#include "discovery/path_hint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing/scratch_directory.h"
#include "core/testing/test_files.h"
#include "discovery/hint_patterns.h"
#include "platform/test_hooks.h"
#include "platform/testing/fake_machine.h"

namespace tw {
namespace {

using testing_support::RunLogCapture;
using testing_support::ScratchDirectory;

const bool kWindows = sys::kPathSeparator == '\\';
const std::string kSeparator(1, sys::kPathSeparator);

class PathHintTest : public ::testing::Test {
 protected:
  // Makes the folders (relative, written with '/') below the scratch
  // directory, each missing level too.
  void makeFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
      std::string partial;
      // The loop runs one step past the end so that the full path is made as well: "vendor/a/jdk"
      // makes vendor, vendor/a and vendor/a/jdk. Levels that folders share, such as vendor, are
      // asked for again each time.
      for (size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') scratch_.makeDir(partial);
        if (i < folder.size()) partial += folder[i];
      }
    }
  }

  // The folders a hint (written with '/') names below the scratch
  // directory, relative to it and written with '/'.
  std::vector<std::string> expand(const std::string& hint) {
    std::string relative = hint;
    for (char& c : relative) {
      if (c == '/') c = sys::kPathSeparator;
    }
    // expandPathHint wants a prefix that ends in a separator. Its length is also what is cut from
    // the results below, which leaves "java/jdk-17" without a leading separator.
    const String prefix = scratch_.path() + kSeparator.c_str();
    std::vector<std::string> folders;
    // The same text serves as the path to expand and as the hint named in warnings, so the log
    // shows it with the system's separator.
    for (const String& folder :
         expandPathHint(context_, realMachine(), prefix, String(relative), String(relative))) {
      std::string name = folder.str().substr(prefix.length());
      for (char& c : name) {
        if (c == sys::kPathSeparator) c = '/';
      }
      folders.push_back(name);
    }
    return folders;
  }

  // Must stay above log_, which is built from it: members are constructed in the order of their
  // declaration.
  RunContext context_;
  ScratchDirectory scratch_;
  RunLogCapture log_{context_};
};

using Folders = std::vector<std::string>;

struct ExpansionCase {
  const char* hint;
  Folders expected;
};

// 17.0.10 ahead of 17.0.9 shows that version numbers are compared by value; in plain text order,
// reversed, 17.0.9 would come first.
TEST_F(PathHintTest, PatternsMatchFolderNamesNewestFirst) {
  makeFolders({"java/jdk-17.0.9", "java/jdk-17.0.10", "java/jdk-11.0.2", "java/jre-17",
               "java/jdk1.8.0_391", "vendor/a/jdk", "vendor/b/jre", "vendor/c/jdk"});
  scratch_.makeFile("java/jdk-21.zip");  // a file, not a folder
  const ExpansionCase cases[] = {
      {"java/jdk-*", {"java/jdk-17.0.10", "java/jdk-17.0.9", "java/jdk-11.0.2"}},
      {"java/jdk*",
       {"java/jdk-17.0.10", "java/jdk-17.0.9", "java/jdk-11.0.2", "java/jdk1.8.0_391"}},
      {"java/*-17*", {"java/jre-17", "java/jdk-17.0.10", "java/jdk-17.0.9"}},
      {"java/jdk-17.0.9", {"java/jdk-17.0.9"}},            // no pattern: the one folder
      {"vendor/*/jdk", {"vendor/c/jdk", "vendor/a/jdk"}},  // b has no jdk
      {"*/jdk-11*", {"java/jdk-11.0.2"}},
      {"java/zulu-*", {}},
      {"missing/jdk-*", {}},
  };
  for (const ExpansionCase& c : cases) EXPECT_EQ(expand(c.hint), c.expected) << c.hint;
  // Neither a pattern without a match nor a missing folder may be logged, since a hint commonly
  // names places that a given machine lacks.
  EXPECT_FALSE(log_.exists()) << log_.text();
}

// Letter case counts on Linux and not on Windows, as the file systems do.
TEST_F(PathHintTest, LetterCaseCountsAsTheFileSystemCountsIt) {
  makeFolders({"java/JDK-8", "java/jdk-11"});
  const Folders expected = kWindows ? Folders{"java/jdk-11", "java/JDK-8"} : Folders{"java/jdk-11"};
  EXPECT_EQ(expand("java/jdk-*"), expected);
}

TEST_F(PathHintTest, AFolderLinkMatchesLikeAFolder) {
  // The target lies outside java, so the link is the sole candidate there. It is matched and
  // returned under its own name, jdk-21, and not under that of its target.
  makeFolders({"store/jdk-17.0.2", "java"});
  if (!sys::test_hooks::makeDirectoryLink(scratch_.at("java/jdk-21"),
                                          scratch_.at("store/jdk-17.0.2"))) {
    GTEST_SKIP() << "no directory links here";
  }
  EXPECT_EQ(expand("java/jdk-*"), Folders{"java/jdk-21"});
}

TEST_F(PathHintTest, APatternMatchingTooManyFoldersIsCutWithAWarning) {
  std::vector<std::string> many;
  for (int i = 1; i <= 150; ++i) many.push_back("java/jdk-" + std::to_string(i));
  makeFolders(many);
  const Folders folders = expand("java/jdk-*");
  // Names 150 down to 51 are the 100 newest of the 150. Getting exactly these proves that the
  // names are sorted before the cut; otherwise the order of the listing would decide which ones
  // survive.
  ASSERT_EQ(folders.size(), PatternLimits::kMaxMatches);
  EXPECT_EQ(folders.front(), "java/jdk-150");
  EXPECT_EQ(folders.back(), "java/jdk-51");
  // Comparing the whole log also proves that the warning is given once, not again for each of the
  // folders left out.
  EXPECT_EQ(log_.text(),
            "------------------\nWARNING: Hint java" + kSeparator +
                "jdk-* matches more than 100 folders; only the first 100, newest first, are "
                "tried. Write the hint more narrowly.\n");
}

// Listing stops at the bound (10,000 names, here 20); the matches among
// the names listed are still tried. Only real entries count: "." and ".."
// take no place of a name, so a folder of exactly the bound is listed whole.
TEST_F(PathHintTest, AFolderOfTooManyNamesIsListedInPartWithAWarning) {
  struct BoundCase {
    int folders;
    size_t expected;
    bool warned;
  };
  // 20 is the last count without a warning and 21 the first with one. Were "." and ".." counted,
  // 19 and 20 folders would already pass the bound. Which 20 of the 21 or 30 names are kept
  // depends on the order of the listing, so the test looks at their number alone.
  const BoundCase cases[] = {{19, 19, false}, {20, 20, false}, {21, 20, true}, {30, 20, true}};
  for (const BoundCase& c : cases) {
    // A new directory, context and log for each case, so that neither folders nor warnings of an
    // earlier count carry over.
    ScratchDirectory scratch;
    for (int i = 0; i < c.folders; ++i) scratch.makeDir("jdk-" + std::to_string(i));
    RunContext context;
    RunLogCapture log{context};
    const String prefix = scratch.path() + kSeparator.c_str();
    const std::vector<String> folders = expandPathHint(context, realMachine(), prefix, "jdk-*",
                                                       "jdk-*", PatternLimits::Bounds{100, 20});
    EXPECT_EQ(folders.size(), c.expected) << c.folders;
    EXPECT_EQ(log.text().find("list more than 20 folders; the rest are not looked at.") !=
                  std::string::npos,
              c.warned)
        << c.folders << ": " << log.text();
  }
}

TEST_F(PathHintTest, AFolderThatCannotBeListedIsAWarning) {
  makeFolders({"java/jdk-17"});
  // The folder exists, but opening its listing is refused. Unlike a missing folder, that is an
  // error the user should hear of.
  sys::test_hooks::InjectedFailure denied(sys::faults::Operation::kListingOpen,
                                          sys::kErrorAccessDenied);
  EXPECT_TRUE(expand("java/jdk-*").empty());
  const std::string log = log_.text();
  // The folder is shown with its closing separator because that is how the expansion holds it. The
  // system's error text after the colon is left out, as it differs between systems.
  EXPECT_NE(log.find("WARNING: Unable to list " + scratch_.at("java").str() + kSeparator +
                     " for path hint java" + kSeparator + "jdk-*: "),
            std::string::npos)
      << log;
}

TEST_F(PathHintTest, AListingThatBreaksOffIsAWarningAndGivesNothing) {
  makeFolders({"java/jdk-17", "java/jdk-11", "java/jdk-8"});
  // Here the listing opens and fails on a later step. Names gathered until then are dropped, since
  // listMatches reports failure and expand returns before it descends, so not even a jdk-17 that
  // was already read is returned.
  sys::test_hooks::InjectedFailure broken(sys::faults::Operation::kListingNext,
                                          sys::kErrorAccessDenied);
  EXPECT_TRUE(expand("java/jdk-*").empty());
  EXPECT_NE(log_.text().find("WARNING: Unable to list "), std::string::npos) << log_.text();
}

TEST_F(PathHintTest, ANameThatCannotBeNamedAgainIsSkippedWithAWarning) {
  makeFolders({"jdk-1", "jdk-2"});
  // Windows file names are UTF-16 and may hold half of a surrogate pair, which has no UTF-8 form.
  // Such a folder can be listed but not opened by the name the launcher holds.
  if (!sys::test_hooks::makeUnpairedSurrogateDirectory(scratch_.path(), "jdk-3")) {
    GTEST_SKIP() << "no names of unpaired surrogates here";
  }
  EXPECT_EQ(expand("jdk-*"), (std::vector<std::string>{"jdk-2", "jdk-1"}));
  EXPECT_TRUE(sys::test_hooks::removeUnpairedSurrogateDirectory(scratch_.path(), "jdk-3"));
  const std::string logged = log_.text();
  // The three bytes are U+FFFD in UTF-8, the replacement character, standing where the unpaired
  // surrogate was.
  EXPECT_NE(logged.find("Skipped the name jdk-3\xEF\xBF\xBD in " + scratch_.path().str()),
            std::string::npos)
      << logged;
}

// Where the system lists a name that the launcher cannot name again, the
// listing passes over it and the search says so.
TEST(PathHintListingTest, ANameThatCannotBeNamedAgainIsLoggedAndPassedOver) {
  RunContext context;
  RunLogCapture log(context);
  // The fake machine lists such a name on any system, so this test needs no skip, unlike the one
  // above with a real folder.
  testing_support::FakeMachine machine;
  const std::string base = kSeparator + "base";
  machine.addDirectory(String((base + kSeparator + "jdk-1").c_str()));
  machine.addDirectory(String((base + kSeparator + "jdk-2").c_str()));
  machine.addUnnamableName(String(base.c_str()), String("jdk-3\xEF\xBF\xBD"));
  const String prefix((base + kSeparator).c_str());
  const std::vector<String> found = expandPathHint(context, machine, prefix, "jdk-*", "jdk-*");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].str(), base + kSeparator + "jdk-2");
  EXPECT_EQ(found[1].str(), base + kSeparator + "jdk-1");
  EXPECT_NE(log.text().find("Skipped the name jdk-3\xEF\xBF\xBD in " + base + kSeparator),
            std::string::npos)
      << log.text();
}

TEST(PatternLimitsTest, ListingBeyondTheLimitStopsWithOneWarning) {
  RunContext context;
  RunLogCapture log{context};
  PatternLimits limits(context, "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\*\\*\\JavaHome", "keys");
  for (uint32_t i = 0; i < PatternLimits::kMaxListed; ++i) ASSERT_TRUE(limits.countListed());
  // Using up the bound exactly is still allowed: the 10,000 calls above return true, and the next
  // one is refused and sets the stopped state. The second refusal must not log again, which the
  // comparison of the whole log below shows.
  EXPECT_FALSE(limits.listingStopped());
  EXPECT_FALSE(limits.countListed());
  EXPECT_FALSE(limits.countListed());
  EXPECT_TRUE(limits.listingStopped());
  // The bound on names listed and the bound on matches are separate; reaching the first leaves
  // room for matches among the names already seen.
  EXPECT_FALSE(limits.matchesFull());
  EXPECT_EQ(log.text(),
            "------------------\nWARNING: The patterns of hint "
            "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\*\\*\\JavaHome list more than 10000 keys; the rest "
            "are not looked at. Write the hint more narrowly.\n");
}

struct NamePatternCase {
  const char* name;
  const char* pattern;
  bool ignoreCase;
  bool matches;
};

// In "*abc" against "abcabc" the star has to take the first "abc"; a matcher that settles for the
// earliest fit would find text left over and fail. "a*b*c" does not match "abcab" because the name
// must end in c. The long row of a's would take a matcher that retries every split between its
// stars an explosive number of steps before it could say no.
const NamePatternCase kNamePatternCases[] = {
    {"jdk-17", "jdk-*", false, true},
    {"jdk-", "jdk-*", false, true},  // "*" may stand for nothing
    {"jdk", "jdk-*", false, false},
    {"JDK-17", "jdk-*", false, false},
    {"JDK-17", "jdk-*", true, true},
    {"jdk-17.0.2-hotspot", "jdk-*-hotspot", false, true},
    {"jdk-17.0.2-openj9", "jdk-*-hotspot", false, false},
    {"zulu-17", "*", false, true},
    {"", "*", false, true},
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false, false},  // no blow-up
    {"abcabc", "*abc", false, true},
    {"abcab", "a*b*c", false, false},
};

TEST(NamePatternTest, StarStandsForAnyRunOfCharacters) {
  for (const NamePatternCase& c : kNamePatternCases) {
    EXPECT_EQ(matchesNamePattern(c.name, c.pattern, c.ignoreCase), c.matches)
        << c.name << " " << c.pattern;
  }
}

}  // namespace
}  // namespace tw
