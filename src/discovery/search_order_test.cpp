// The order in which the JVM search tries its candidates, on an in-memory
// machine (drives, registry, environment and files made by each test) with
// a check that records every candidate instead of running a verifier: the
// user's Java home, the hint strategies descriptor by descriptor, registry
// views, patterns, letter case under either rule, and the one-JVM mode of
// the disk scan. The same on both builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "discovery/jvm_search.h"
#include "discovery/testing/search_support.h"
#include "platform/testing/fake_machine.h"

namespace tw {
namespace {

using testing_support::FakeMachine;
using testing_support::kSeparator;
using testing_support::kWindows;
using Rules = FakeMachine::Rules;
using Tried = std::vector<std::string>;

constexpr sys::RegistryRoot kLocalMachine = sys::RegistryRoot::kLocalMachine;
constexpr sys::RegistryView kDefaultView = sys::RegistryView::kDefault;
constexpr sys::RegistryView k64BitView = sys::RegistryView::k64Bit;
constexpr sys::RegistryView k32BitView = sys::RegistryView::k32Bit;

// The fake machine's one drive, as fixedDriveRoots lists it.
const char* const kDriveRoot = kWindows ? "C:" : "";

// An absolute path on the fake machine's one drive from a path written
// with '/': "C:\Java\jdk" on Windows, "/Java/jdk" on Linux.
String onDrive(const std::string& relative) {
  // The relative path must not begin with '/', or the separator would be doubled. The separator is
  // that of the build, whichever Rules the fake machine follows, so a Linux-rule case on Windows
  // still uses "C:\" paths.
  std::string path = kDriveRoot + kSeparator + relative;
  std::replace(path.begin(), path.end(), '/', sys::kPathSeparator);
  return String(path);
}

// Records each candidate as "DESC home" and accepts the homes it is told to.
class RecordingCheck : public CandidateCheck {
 public:
  std::unique_ptr<MatchedJvm> check(JvmFile& jvm, const String& home,
                                    CandidateOrigin = CandidateOrigin::kNamed) override {
    // Written down before the decision, so refused homes appear in tried as well; the tests read
    // the search order from this list.
    tried.push_back(jvm.descriptor().value("DESC", 0).str() + " " + home.str());
    // The comparison with accepted is exact, letter case included, whatever rule the machine
    // follows. A null result means refused and lets the search go on.
    if (!acceptsAll && !accepted.count(home.str())) return nullptr;
    return std::make_unique<MatchedJvm>(home, jvm.descriptor());
  }

  Tried tried;
  std::set<std::string> accepted;
  bool acceptsAll = false;
};

class SearchOrderTest : public testing_support::SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    resetMachine();
  }

  // A new fake machine with the one drive and nothing else.
  void resetMachine(Rules rules = kWindows ? Rules::kWindows : Rules::kLinux) {
    // Drops the drives, registry values, variables and files set so far, so a test calls this
    // before it fills the machine for a case.
    fake_ = FakeMachine(rules);
    fake_.addDrive(kDriveRoot);
  }

  // A search on the fake machine (or on another) with the recording check.
  JvmSearch& newSearch(Machine& machine) {
    // Replaces the previous search together with the descriptors added to it, so add() has to
    // follow this call. The search uses check_ itself and not a copy, which is why tests can reset
    // or read it afterwards.
    search_ = std::make_unique<JvmSearch>(context_, payload_.get(), machine, check_);
    return *search_;
  }
  JvmSearch& newSearch() { return newSearch(fake_); }

  // A descriptor added to the search.
  void add(const std::string& text) { search_->addDescriptor(descriptor(text)); }

  // Runs the one-JVM mode. The matches die with the local list, and only their home paths are
  // returned; a test that needs findAll calls the search directly.
  std::vector<std::string> find() {
    OwningList<MatchedJvm> results;
    search_->findJvm(results);
    return homesOf(results);
  }

  // Each string value of a registry key, as a hint below HKEY_LOCAL_MACHINE.
  void registry(sys::RegistryView view, const std::string& key, const std::string& home) {
    // The value name is fixed, so the hints in these tests end in "\JavaHome" after the key.
    fake_.setRegistryText(kLocalMachine, view, String(key), "JavaHome", String(home));
  }

  FakeMachine fake_;
  RecordingCheck check_;
};

// With First accepting, Second is never asked; with First refusing, the same home is offered again
// under Second, because acceptance depends on the descriptor and not only on the home.
TEST_F(SearchOrderTest, TheUserJavaHomeIsCheckedForEachDescriptorUntilOneAccepts) {
  const String home = onDrive("user/jre");
  const struct {
    bool accepted;
    Tried tried;
  } cases[] = {
      {true, {"First " + home.str()}},
      {false, {"First " + home.str(), "Second " + home.str()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accepted);
    newSearch();
    check_ = RecordingCheck();
    if (c.accepted) check_.accepted.insert(home.str());
    add("DESC: First\nSEARCH_PLATFORM_PATHS: 0\n");
    add("DESC: Second\nSEARCH_PLATFORM_PATHS: 0\n");
    // Read when the search runs, so it may be set after the descriptors are added, as long as it
    // is before find().
    context_.settings.userJavaHome = home;
    const std::vector<std::string> found = find();
    EXPECT_EQ(check_.tried, c.tried);
    EXPECT_EQ(found,
              c.accepted ? std::vector<std::string>{home.str()} : std::vector<std::string>{});
  }
}

// Nothing is accepted, so every source of both descriptors is used up and the whole order becomes
// visible. The homes from JAVA_HOME and PATH come back under Second: a home tried for one
// descriptor is not skipped for the next.
TEST_F(SearchOrderTest, EachDescriptorTriesRegistryThenPathsThenJavaHomeAndPath) {
  registry(kDefaultView, "SOFTWARE\\Vendor\\JRE", onDrive("registered").str());
  fake_.addDirectory(onDrive("Java/jdk"));
  fake_.setVariable("JAVA_HOME", onDrive("home"));
  // PATH names the bin folder, but the candidate is the home above it: "tools/jdk/bin" leads to
  // "tools/jdk".
  fake_.addFile(onDrive("tools/jdk/bin/" + std::string(kWindows ? "java.exe" : "java")));
  fake_.setVariable("PATH", onDrive("tools/jdk/bin"));
  newSearch();
  add("DESC: First\nPLATFORM_HINT: \\HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\JRE\\JavaHome\n"
      "PATH_HINT: " +
      kSeparator + "Java" + kSeparator + "jdk\n");
  // This folder is never created on the machine and is still expected as a candidate: a path hint
  // without a pattern goes to the check without a test for existence.
  add("DESC: Second\nPATH_HINT: " + kSeparator + "Other\n");
  EXPECT_TRUE(find().empty());
  const Tried expected = {
      "First " + onDrive("registered").str(), "First " + onDrive("Java/jdk").str(),
      "First " + onDrive("home").str(),       "First " + onDrive("tools/jdk").str(),
      "Second " + onDrive("Other").str(),     "Second " + onDrive("home").str(),
      "Second " + onDrive("tools/jdk").str(),
  };
  EXPECT_EQ(check_.tried, expected);
}

// The four cases cover both views filled, only the 32-bit view filled, one home in both views, and
// a process that is not under WOW64, which reads the default view alone.
TEST_F(SearchOrderTest, UnderWow64TheSixtyFourBitViewIsReadFirstAndAHomeOnce) {
  const std::string key = "SOFTWARE\\Vendor\\JRE";
  const std::string hint = "PLATFORM_HINT: \\HKEY_LOCAL_MACHINE\\" + key + "\\JavaHome\n";
  const std::string h64 = onDrive("sixty-four").str();
  const std::string h32 = onDrive("thirty-two").str();
  const std::string plain = onDrive("default").str();
  const struct {
    bool wow64;
    std::string in64;
    std::string in32;
    Tried tried;
  } cases[] = {
      {true, h64, h32, {"T " + h64, "T " + h32}},
      {true, "", h32, {"T " + h32}},
      {true, h64, h64, {"T " + h64}},
      {false, h64, h32, {"T " + plain}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in64 + " " + c.in32);
    resetMachine();
    fake_.setWow64(c.wow64);
    // An empty in64 means that the key is missing from the 64-bit view, not that it holds an empty
    // value.
    if (!c.in64.empty()) registry(k64BitView, key, c.in64);
    registry(k32BitView, key, c.in32);
    // Filled in every case, so that a search under WOW64 that also read the default view would
    // show up as an extra candidate.
    registry(kDefaultView, key, plain);
    check_ = RecordingCheck();
    newSearch();
    add("DESC: T\nSEARCH_PLATFORM_PATHS: 0\n" + hint);
    find();
    EXPECT_EQ(check_.tried, c.tried);
  }
}

// Two hints that lead to one home: it is checked once, and whether letter
// case tells two homes apart follows the machine's rule.
TEST_F(SearchOrderTest, AHomeThatTwoPlatformHintsNameIsCheckedOnce) {
  const std::string home = onDrive("Java/JDK").str();
  std::string otherCase = home;
  // On Windows the drive letter is lowered too: "C:\Java\JDK" becomes "c:\java\jdk". The cast to
  // unsigned char is needed because tolower is undefined for negative values other than EOF.
  for (char& c : otherCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string hints =
      "PLATFORM_HINT:\n"
      "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\JavaHome\n"
      "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\B\\JavaHome\n"
      "/:\n";
  // The third case differs in letter case and in a trailing separator, and still counts as the
  // same home under the Windows rule; the candidate keeps the spelling of the first hint. Under
  // the Linux rule the lower-case spelling is a second home.
  const struct {
    Rules rules;
    std::string second;
    Tried tried;
  } cases[] = {
      {Rules::kLinux, home, {"T " + home}},
      {Rules::kWindows, home, {"T " + home}},
      {Rules::kWindows, otherCase + sys::kPathSeparator, {"T " + home}},
      {Rules::kLinux, otherCase, {"T " + home, "T " + otherCase}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    resetMachine(c.rules);
    registry(kDefaultView, "SOFTWARE\\A", home);
    registry(kDefaultView, "SOFTWARE\\B", c.second);
    check_ = RecordingCheck();
    newSearch();
    add("DESC: T\nSEARCH_PLATFORM_PATHS: 0\n" + hints);
    find();
    EXPECT_EQ(check_.tried, c.tried);
  }
}

// JAVA_HOME gives the upper-case spelling and PATH the lower-case one. Under the Windows rule they
// are one home and only the JAVA_HOME spelling is checked; under the Linux rule both are,
// JAVA_HOME first.
TEST_F(SearchOrderTest, JavaHomeAndTheJavaOnPathLeadToOneHomeUnderEitherRule) {
  const std::string exe = kWindows ? "java.exe" : "java";
  const String home = onDrive("JDK");
  String lowerHome = home;
  for (uint32_t i = 0; i < lowerHome.length(); ++i) {
    lowerHome[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerHome[i])));
  }
  const struct {
    Rules rules;
    Tried tried;
  } cases[] = {
      {Rules::kWindows, {"T " + home.str()}},
      {Rules::kLinux, {"T " + home.str(), "T " + lowerHome.str()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rules == Rules::kWindows ? "Windows" : "Linux");
    resetMachine(c.rules);
    fake_.setVariable("JAVA_HOME", home);
    // The java file is added in the lower-case spelling that PATH uses, so it is found under the
    // Linux rule as well.
    fake_.addFile(lowerHome + String(kSeparator + "bin" + kSeparator + exe));
    fake_.setVariable("PATH", lowerHome + String(kSeparator + "bin"));
    check_ = RecordingCheck();
    newSearch();
    add("DESC: T\n");
    find();
    EXPECT_EQ(check_.tried, c.tried);
  }
}

// Versions are ordered by number and not as text: 17.0.10 comes before 17.0.9, although a text
// comparison would put it after. The letter-case rule also governs the pattern, so "jdk-*" misses
// JDK-17.0.10 under the Linux rule, and a pattern that matches nothing yields no candidate.
TEST_F(SearchOrderTest, PathPatternsTryMatchingFoldersNewestFirstByTheMachinesRule) {
  const struct {
    Rules rules;
    std::string pattern;
    Tried tried;
  } cases[] = {
      {Rules::kWindows,
       "jdk-*",
       {"T " + onDrive("Java/JDK-17.0.10").str(), "T " + onDrive("Java/jdk-17.0.9").str(),
        "T " + onDrive("Java/jdk-11.0.2").str()}},
      {Rules::kLinux,
       "jdk-*",
       {"T " + onDrive("Java/jdk-17.0.9").str(), "T " + onDrive("Java/jdk-11.0.2").str()}},
      {Rules::kLinux, "JDK-*", {"T " + onDrive("Java/JDK-17.0.10").str()}},
      {Rules::kLinux, "zulu-*", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    resetMachine(c.rules);
    // All four folders exist in every case; jre-99 has the highest number, so it would come first
    // if the pattern were ignored.
    for (const char* name : {"jdk-11.0.2", "jdk-17.0.9", "JDK-17.0.10", "jre-99"}) {
      fake_.addDirectory(onDrive(std::string("Java/") + name));
    }
    fake_.addFile(onDrive("Java/jdk-99"));  // a file, no folder
    check_ = RecordingCheck();
    newSearch();
    add("DESC: T\nSEARCH_PLATFORM_PATHS: 0\nPATH_HINT: " + kSeparator + "Java" + kSeparator +
        c.pattern + "\n");
    find();
    EXPECT_EQ(check_.tried, c.tried);
    // Drops the search before the next round replaces the machine it was made for.
    search_.reset();
  }
}

TEST_F(SearchOrderTest, RegistryPatternsTrySubkeysNewestFirstAndStopAtTheFirstMatch) {
  const std::string base = "SOFTWARE\\JavaSoft\\JDK\\";
  // The keys are added neither oldest nor newest first, so the expected order 17, 11, 1.8 has to
  // come from comparing versions. They are set once, because the loop below does not reset the
  // machine.
  for (const char* version : {"1.8", "17", "11"}) {
    registry(kDefaultView, base + version, onDrive(std::string("jdk") + version).str());
  }
  // With nothing accepted all three subkeys are tried; with jdk11 accepted the search ends there
  // and jdk1.8 never reaches the check.
  const struct {
    std::string accepted;
    Tried tried;
  } cases[] = {
      {"",
       {"T " + onDrive("jdk17").str(), "T " + onDrive("jdk11").str(),
        "T " + onDrive("jdk1.8").str()}},
      {onDrive("jdk11").str(), {"T " + onDrive("jdk17").str(), "T " + onDrive("jdk11").str()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accepted);
    check_ = RecordingCheck();
    if (!c.accepted.empty()) check_.accepted.insert(c.accepted);
    newSearch();
    add("DESC: T\nSEARCH_PLATFORM_PATHS: 0\n"
        "PLATFORM_HINT: \\HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\JDK\\*\\JavaHome\n");
    find();
    EXPECT_EQ(check_.tried, c.tried);
  }
}

// The scan walks real scratch directories that the fake machine lists as
// its only drive. The first descriptor allows the scan but finds nothing
// of its own; the second's candidates wait until the walk is over.
TEST_F(SearchOrderTest, InOneJvmModeTheScanStopsAtTheFirstAcceptedCandidate) {
  const String drive = makeDirs("scan");
  makeDirs("scan/one/bin");
  makeDirs("scan/two/bin");
  // Empty files are enough, since the recording check never runs a candidate.
  testing_support::writeFile(scratch_.at("scan/one/bin/javab"), "");
  testing_support::writeFile(scratch_.at("scan/two/bin/javab"), "");
  const std::string one = scratch_.at("scan/one").str();
  const std::string two = scratch_.at("scan/two").str();
  const std::string exe = "bin" + kSeparator + "javab";
  FakeMachine machine;
  machine.addDrive(drive);
  for (bool oneJvm : {true, false}) {
    SCOPED_TRACE(oneJvm);
    check_ = RecordingCheck();
    check_.acceptsAll = true;
    newSearch(machine);
    // No file named javaa exists below the drive, so this descriptor brings the scan but no
    // candidate. Both expected candidates belong to B, which does not ask for a scan itself.
    add("DESC: A\nSEARCH_ALL: 1\nSEARCH_PLATFORM_PATHS: 0\nJVM_EXE: bin" + kSeparator + "javaa\n");
    add("DESC: B\nJVM_EXE: " + exe + "\n");
    OwningList<MatchedJvm> results;
    if (oneJvm) {
      search_->findJvm(results);
    } else {
      search_->findAll(results);
    }
    std::vector<std::string> homes = homesOf(results);
    // The order in which a real directory is listed is not fixed, so both lists are sorted before
    // they are compared.
    std::sort(homes.begin(), homes.end());
    Tried tried = check_.tried;
    std::sort(tried.begin(), tried.end());
    if (oneJvm) {
      ASSERT_EQ(homes.size(), 1u);
      // Either home may be met first, so the expectation is built from the one that was found. A
      // single entry in tried shows that the walk ended there, without the other home being
      // checked.
      EXPECT_EQ(check_.tried, Tried{"B " + homes[0]});
    } else {
      EXPECT_EQ(homes, (std::vector<std::string>{one, two}));
      EXPECT_EQ(tried, (Tried{"B " + one, "B " + two}));
    }
    // The search was made on the machine local to this test, so it is dropped while that machine
    // still exists.
    search_.reset();
  }
}

// A path hint is looked up below each drive, so without a drive the search fails with a message
// instead of returning an empty result, and no candidate reaches the check.
TEST_F(SearchOrderTest, AMachineWithoutDrivesEndsThePathHintSearch) {
  FakeMachine machine;
  newSearch(machine);
  add("DESC: T\nPATH_HINT: " + kSeparator + "Java\n");
  const std::string failure = testing_support::failureOf([&] { find(); });
  EXPECT_EQ(failure, "No drives found on this system.");
  EXPECT_TRUE(check_.tried.empty());
}

// What the machine cannot answer is a warning naming the place, and the
// search goes on with the next hint.
TEST_F(SearchOrderTest, PlacesTheMachineCannotListAreWarningsAndTheSearchGoesOn) {
  const std::string sep = kSeparator;
  const std::string later = "T " + onDrive("later").str();
  const struct {
    const char* name;
    // Applied to a machine that has just been reset, so the failure of one case does not carry
    // over into the next.
    std::function<void(FakeMachine&)> setUp;
    std::string hint;
    std::string warning;
  } cases[] = {
      {"subkeys",
       [](FakeMachine& machine) {
         machine.failSubkeys(kLocalMachine, kDefaultView, "SOFTWARE\\JDK", sys::kErrorAccessDenied);
       },
       "PLATFORM_HINT: \\HKEY_LOCAL_MACHINE\\SOFTWARE\\JDK\\*\\JavaHome\n",
       "WARNING: Unable to list the subkeys of SOFTWARE\\JDK for platform hint "},
      {"folder",
       [](FakeMachine& machine) { machine.failPath(onDrive("Java"), sys::kErrorAccessDenied); },
       "PATH_HINT: " + sep + "Java" + sep + "jdk-*\n",
       "WARNING: Unable to list " + onDrive("Java").str() + sep + " for path hint "},
      {"listing",
       [](FakeMachine& machine) {
         // This folder matches the pattern and is listed before the error occurs, yet it is not
         // expected as a candidate: a listing that breaks off is dropped as a whole.
         machine.addDirectory(onDrive("Java/jdk-1"));
         machine.failListingAfterEntries(onDrive("Java"), sys::kErrorAccessDenied);
       },
       "PATH_HINT: " + sep + "Java" + sep + "jdk-*\n",
       "WARNING: Unable to list " + onDrive("Java").str() + sep + " for path hint "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetMachine();
    c.setUp(fake_);
    check_ = RecordingCheck();
    // Made anew in each round, so that a warning from an earlier case cannot satisfy the check of
    // a later one.
    testing_support::RunLogCapture log{context_};
    newSearch();
    add("DESC: T\nSEARCH_PLATFORM_PATHS: 0\n" + c.hint);
    // A second descriptor whose hint always yields one candidate; seeing exactly that one in tried
    // proves that the failure before it neither ended the search nor added a candidate.
    add("DESC: T\nPATH_HINT: " + sep + "later\n");
    find();
    EXPECT_EQ(check_.tried, Tried{later});
    // Only the start of the warning is compared, up to the words before the hint; on failure the
    // whole log is printed.
    EXPECT_NE(log.text().find(c.warning), std::string::npos) << log.text();
  }
}

TEST_F(SearchOrderTest, AJavaOnPathThatIsABrokenLinkIsAWarningAndNoCandidate) {
  const String bin = onDrive("tools/bin");
  fake_.addDirectory(bin);
  // The link leads to a path that is never added to the machine, which is what makes it broken.
  // The folder itself exists, so the warning is about the link and not about the PATH entry.
  fake_.addLink(bin + String(kSeparator + (kWindows ? "java.exe" : "java")), onDrive("gone"));
  fake_.setVariable("PATH", bin);
  newSearch();
  add("DESC: T\n");
  find();
  EXPECT_TRUE(check_.tried.empty());
  EXPECT_TRUE(logHas(" in PATH is a broken link: ")) << log_.text();
}

}  // namespace
}  // namespace tw
