// The search with the Java stand-in: JVM homes whose standin.properties
// differ, on test drives (scratch directories that the test machine lists
// as its drives).
#include "discovery/jvm_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/token_expander.h"
#include "discovery/testing/search_support.h"
#include "platform/test_hooks.h"
#include "platform/testing/test_registry.h"

namespace tw {
namespace {

using testing_support::failureOf;
using testing_support::kAcceptedJvm;
using testing_support::kOtherJvm;
using testing_support::kSeparator;
using testing_support::kStandinExe;
using testing_support::kWindows;

// A descriptor that accepts only the "other" JVM (java.version 11).
const char* const kOtherDescriptor = "DESC: Other\nJVM_PROPERTIES: java.version=11...\n";

// Runs searches over prepared homes and judges them by the home's spelling, the descriptor that
// accepted it and the log, which shows the stages that ran.
class JvmSearchTest : public testing_support::SearchTest {
 protected:
  // The path of relative below a drive root, as the search writes it.
  static std::string onDrive(const String& root, const std::string& relative) {
    // Homes are compared as plain text, so the separators must be the ones the search writes:
    // where that is a backslash, jvms/jre11 becomes jvms\jre11.
    std::string path = root.str() + kSeparator + relative;
    for (char& c : path) {
      if (c == '/') c = sys::kPathSeparator;
    }
    return path;
  }

  std::vector<std::string> find() {
    OwningList<MatchedJvm> results;
    search_->findJvm(results);
    EXPECT_LE(results.count(), 1);
    // Points to the match itself, which the list owns through a pointer, so it survives the move
    // into results_. The next find() or findAll() destroys it.
    found_ = results.count() > 0 ? results.get(0) : nullptr;
    results_ = std::move(results);
    return homesOf(results_);
  }

  std::vector<std::string> findAll() {
    results_.clear();
    search_->findAll(results_);
    return homesOf(results_);
  }

  OwningList<MatchedJvm> results_;
  MatchedJvm* found_ = nullptr;
};

// findJvm offers the user's home to the descriptors in order. First turns down the other JVM, the
// second accepts version 11, and the match then keeps searchHints from running.
TEST_F(JvmSearchTest, AUserJavaHomeMatchingTheSecondDescriptorIsFoundBeforeAnyHint) {
  const String home = standinHome("user/jre11", kOtherJvm);
  searchDescriptor("DESC: First\nPATH_HINT: media\n");
  TagFile& second = searchDescriptor(kOtherDescriptor);
  context_.settings.userJavaHome = home;
  EXPECT_EQ(find(), std::vector<std::string>{home.str()});
  EXPECT_EQ(&found_->descriptor(), &second);
  EXPECT_TRUE(logHas("Checking user specified Java home directory => " + home.str() + "\n"));
  EXPECT_FALSE(logHas("Initiating JVM search based on hints..."));
}

TEST_F(JvmSearchTest, AUserJavaHomeThatMatchesNothingLeavesTheHintSearchToRun) {
  context_.settings.userJavaHome = standinHome("user/jre11", kOtherJvm);
  const String media = standinHome("setup/media/jre");
  searchDescriptor("PATH_HINT: " + std::string("media") + kSeparator + "jre\n");
  EXPECT_EQ(find(), std::vector<std::string>{media.str()});
  EXPECT_TRUE(logHas("Initiating JVM search based on hints...\n"));
  EXPECT_TRUE(logHas("Check path hint Relative " + media.str() + "\n"));
}

// First allows a scan, so the hint loop ends after it and setup/jre11 is not tried. In the scan
// c/jvms/jre11 is checked for First at once and rejected, queued for Other and accepted after the
// walk.
TEST_F(JvmSearchTest, TheFirstDescriptorThatAllowsAScanEndsTheHintSearch) {
  const String root = testDrive("c");
  const String scanned = standinHome("c/jvms/jre11", kOtherJvm);
  standinHome("setup/jre11", kOtherJvm);  // the second descriptor's own hint
  searchDescriptor("DESC: First\nSEARCH_ALL: 1\nPATH_HINT: missing\n");
  TagFile& second = searchDescriptor(std::string(kOtherDescriptor) + "PATH_HINT: jre11\n");
  EXPECT_EQ(find(), std::vector<std::string>{onDrive(root, "jvms/jre11")});
  EXPECT_EQ(&found_->descriptor(), &second);
  EXPECT_EQ(logCount("Searching for First using path hints"), 1);
  EXPECT_EQ(logCount("Searching for Other using"), 0);
  EXPECT_TRUE(logHas("Beginning exhaustive search\n"));
}

// A SEARCH_ALL of 0 and a missing one both read as false, so neither ends the hint loop early and
// both descriptors log their path hints.
TEST_F(JvmSearchTest, WithoutADescriptorThatAllowsItThereIsNoScan) {
  searchDescriptor("SEARCH_ALL: 0\nPATH_HINT: missing\n");
  searchDescriptor("PATH_HINT: missing too\n");
  EXPECT_TRUE(find().empty());
  EXPECT_FALSE(logHas("Beginning exhaustive search"));
  EXPECT_EQ(logCount("using path hints"), 2);
}

// The leading separator makes the hint absolute without naming a drive. It becomes c/jdk, which
// does not exist, and then d/jdk. Such a home is not marked temporary, unlike one from a relative
// hint.
TEST_F(JvmSearchTest, AnAbsolutePathHintIsTriedOnEveryDriveInOrder) {
  const String first = testDrive("c");
  const String second = testDrive("d");
  standinHome("d/jdk");
  searchDescriptor("PATH_HINT: " + kSeparator + "jdk\n");
  EXPECT_EQ(find(), std::vector<std::string>{onDrive(second, "jdk")});
  const std::string log = log_.text();
  const size_t onFirst = log.find("Checking path hint " + onDrive(first, "jdk") + "\n");
  const size_t onSecond = log.find("Checking path hint " + onDrive(second, "jdk") + "\n");
  ASSERT_NE(onFirst, std::string::npos) << log;
  ASSERT_NE(onSecond, std::string::npos) << log;
  EXPECT_LT(onFirst, onSecond);
  EXPECT_FALSE(found_->temporary());
}

TEST_F(JvmSearchTest, ARelativePathHintGivesAJvmThatTravelsWithTheLauncher) {
  const String home = standinHome("setup/jre");
  searchDescriptor("PATH_HINT: jre\n");
  EXPECT_EQ(find(), std::vector<std::string>{home.str()});
  EXPECT_TRUE(found_->temporary());
  // The file is read back to show that the temporary mark reaches it as JVM_TEMP 1 and is not just
  // held by the object.
  TagFile written(found_->writeJvmFile(context_));
  EXPECT_EQ(written.value("JVM_TEMP").str(), "1");
  EXPECT_EQ(written.value("JVM_HOME").str(), home.str());
}

// With an original launcher given, the relative hint is resolved beside media/setup.exe and finds
// media/jre. The home reported is its copy in setup/jvm, so the copied executable must exist too.
TEST_F(JvmSearchTest, ACopiedLauncherTakesTheJvmOfItsMediaAlong) {
  const String media = standinHome("media/jre");
  context_.settings.originalLauncherPath = scratch_.at("media/setup.exe");
  context_.settings.originalLauncherGiven = true;
  searchDescriptor("PATH_HINT: jre\n");
  const std::string copy = scratch_.at("setup/jvm").str();
  EXPECT_EQ(find(), std::vector<std::string>{copy});
  EXPECT_TRUE(found_->temporary());
  EXPECT_TRUE(testing_support::exists(scratch_.at("setup/jvm/") + kStandinExe));
  EXPECT_TRUE(logHas("Check path hint Relative " + media.str() + "\n"));
  EXPECT_TRUE(logHas("\n" + copy + "\nMEDIA SPANNED : JVM Using :" + copy + "\n")) << log_.text();
}

TEST_F(JvmSearchTest, ADescriptorWithoutPropertiesIsFoundOnlyThroughTheUserJavaHome) {
  const String home = standinHome("setup/jre");
  searchDescriptor("JVM_PROPERTIES:\n/:\nPATH_HINT: jre\n", "bare.jvm");
  EXPECT_TRUE(find().empty());
  // The count equals the three hint strategies that searchHints runs for a descriptor. The user's
  // home takes another way: findJvm hands it straight to the check.
  EXPECT_EQ(logCount("WARNING: Unable to verify bare.jvm because the JVM_PROPERTIES tag was not "
                     "specified.\n"),
            3);
  context_.settings.userJavaHome = home;
  EXPECT_EQ(find(), std::vector<std::string>{home.str()});
}

TEST_F(JvmSearchTest, PlatformHintsNameHomesInTheRegistry) {
  testing_support::TestRegistry registry;
  const String registered = standinHome("registered/jre");
  const String besideLauncher = standinHome("setup/jre");
  // False where there is no registry. Both homes exist either way, so the result tells the
  // branches apart: platform hints run before path hints, and the registered home wins when the
  // key can be read.
  const bool hasRegistry = registry.setText("Acme\\1.8", "JavaHome", registered);
  const std::string hint =
      "\\HKEY_CURRENT_USER\\" + registry.baseKey().str() + "\\Acme\\1.8\\JavaHome";
  searchDescriptor("PLATFORM_HINT: " + hint + "\nPATH_HINT: jre\n");
  if (hasRegistry) {
    EXPECT_EQ(find(), std::vector<std::string>{registered.str()});
    // Under WOW64 the key is read in the 64-bit view first.
    const std::string view = sys::runsUnderWow64() ? " (64-bit registry view)" : "";
    EXPECT_TRUE(logHas("Checking JVM at " + registered.str() +
                       " which was resolved from platform hint " + hint + view + "\n"));
  } else {
    // No registry: a warning, and the path hints go on.
    EXPECT_EQ(find(), std::vector<std::string>{besideLauncher.str()});
    EXPECT_TRUE(logHas("WARNING: Invalid platform hint: "));
  }
}

// The abbreviation HKLM is not accepted and throws. The exception leaves findJvm before anything
// is appended, and the second descriptor, whose hint names setup/jre, gets no turn.
TEST_F(JvmSearchTest, AnInvalidHiveEndsTheWholeSearch) {
  standinHome("setup/jre");
  searchDescriptor("PLATFORM_HINT: \\HKLM\\SOFTWARE\\JavaHome\n");
  searchDescriptor("PATH_HINT: jre\n");
  OwningList<MatchedJvm> results;
  EXPECT_EQ(failureOf([&] { search_->findJvm(results); }),
            "Invalid hive (HKLM) specified in platform hint (\\HKLM\\SOFTWARE\\JavaHome).");
  EXPECT_EQ(results.count(), 0);
}

// Drive c is walked first. Its javaw fits the second descriptor alone and is only queued; then
// d/jre fits Preferred, is checked at once and ends the walk, so the queue is not processed. With
// a plain java in jre11, Preferred would have been tried on it.
TEST_F(JvmSearchTest, InOneJvmModeTheFirstDescriptorWinsOverAnEarlierDrive) {
  const String first = testDrive("c");
  const String second = testDrive("d");
  // The other descriptor's executable has a name of its own.
  standinHome("c/jre11", kOtherJvm, kWindows ? "javaw.exe" : "javaw");
  standinHome("d/jre");
  TagFile& preferred = searchDescriptor("DESC: Preferred\nSEARCH_ALL: 1\n");
  searchDescriptor(std::string(kOtherDescriptor) +
                   "JVM_EXE: " + (kWindows ? "bin\\javaw.exe" : "bin/javaw") + "\n");
  EXPECT_EQ(find(), std::vector<std::string>{onDrive(second, "jre")});
  EXPECT_EQ(&found_->descriptor(), &preferred);
  EXPECT_FALSE(logHas("Verifying JVM at " + onDrive(first, "jre11"))) << log_.text();
  EXPECT_FALSE(logHas("Processing unverified matches."));
}

TEST_F(JvmSearchTest, TheScanLeavesOutTopLevelRecycleFoldersAndTheTemporaryDirectory) {
  const String root = testDrive("c");
  for (const char* home :
       {"c/RECYCLER/jre", "c/Recycled/jre", "c/temp/jre", "c/data/RECYCLER/jre"}) {
    standinHome(home);
  }
  makeDirs("c/temp");
  // Must be set before findAll, because scanDisks passes baseTempDir to the scanner. It is spelled
  // the way the scan writes c/temp.
  context_.settings.tempDirOption = String(onDrive(root, "temp") + kSeparator);
  searchDescriptor("");
  EXPECT_EQ(findAll(), std::vector<std::string>{onDrive(root, "data/RECYCLER/jre")});
}

TEST_F(JvmSearchTest, FindAllChecksAFileForEveryDescriptorWhoseExecutableItIs) {
  const String root = testDrive("c");
  // x/jre/bin/java(.exe): "bin/java" of home x/jre, "jre/bin/java" of home x.
  standinHome("c/x/jre");
  const std::string longer = std::string("jre") + kSeparator + kStandinExe;
  TagFile& shortName = searchDescriptor("DESC: Short\n");
  TagFile& longName = searchDescriptor("DESC: Long\nJVM_EXE: " + longer + "\n");
  TagFile& sameName = searchDescriptor("DESC: Same\n");
  EXPECT_EQ(findAll(), (std::vector<std::string>{onDrive(root, "x/jre"), onDrive(root, "x"),
                                                 onDrive(root, "x/jre")}));
  EXPECT_EQ(&results_.get(0)->descriptor(), &shortName);
  EXPECT_EQ(&results_.get(1)->descriptor(), &longName);
  EXPECT_EQ(&results_.get(2)->descriptor(), &sameName);
  // The file ends in both executable names, but recordUnverified keeps a home once for a
  // descriptor however often the file is reported.
  for (const auto& matches : search_->unverifiedMatches()) EXPECT_EQ(matches.homes.count(), 1);
}

TEST_F(JvmSearchTest, AFileNamedInOtherLetterCaseMatchesNoDescriptor) {
  // Needed although its root goes unused, since a scan without drives throws.
  testDrive("c");
  makeDirs("c/jre/BIN");
  testing_support::writeFile(scratch_.at("c/jre/BIN/") + (kWindows ? "JAVA.EXE" : "JAVA"), "x");
  searchDescriptor("");
  EXPECT_TRUE(findAll().empty());
  EXPECT_TRUE(search_->unverifiedMatches().empty());
  // The blank line comes from the line break inside the message itself.
  EXPECT_TRUE(logHas("Beginning exhaustive search\nProcessing unverified matches.\n\n"))
      << log_.text();
  EXPECT_FALSE(logHas("Verifying JVM at"));
}

// Both links lead back to the drive root. Following them would reach the same home again as
// loops/up/jre, and deeper without end.
TEST_F(JvmSearchTest, TheScanDoesNotFollowDirectoryLinks) {
  const String root = testDrive("c");
  standinHome("c/jre");
  makeDirs("c/loops");
  if (!sys::test_hooks::makeDirectoryLink(scratch_.at("c/loops/up"), scratch_.at("c")) ||
      !sys::test_hooks::makeDirectoryLink(scratch_.at("c/loops/again"), scratch_.at("c"))) {
    GTEST_SKIP() << "directory links can be made under Wine only";
  }
  searchDescriptor("");
  EXPECT_EQ(findAll(), std::vector<std::string>{onDrive(root, "jre")}) << log_.text();
}

TEST_F(JvmSearchTest, OnExecutableFoundAssignsAFileByTheExactEndOfItsPath) {
  TagFile& shortName = descriptor("DESC: Short\n");
  TagFile& longName =
      descriptor(std::string("DESC: Long\nJVM_EXE: jre") + kSeparator + kStandinExe + "\n");
  const std::string exe = kSeparator + kStandinExe;
  // With bin/java as the name, x/jre/bin/java gives x/jre for Short; for Long, the 12 characters
  // of jre/bin/java leave start at 2 and the home x. In x/myjre/bin/java the character before jre
  // is y, so only Short matches. BIN differs in letter case, and a bare bin/java is no longer than
  // the name.
  struct Case {
    std::string path;
    std::vector<std::string> homes;  // of the first descriptor, then of the second
  } cases[] = {
      {"x" + kSeparator + "jre" + exe, {"x" + kSeparator + "jre", "x"}},
      {"x" + kSeparator + "myjre" + exe, {"x" + kSeparator + "myjre"}},  // no separator before jre
      {"x" + kSeparator + "BIN" + kSeparator + "java", {}},
      {kStandinExe, {}},  // no home before the name
  };
  for (const Case& c : cases) {
    // A new search starts with an empty queue and with stopAtFirst_ false, so onExecutableFound
    // only records and runs no check.
    JvmSearch search{context_};
    search.addDescriptor(shortName);
    search.addDescriptor(longName);
    EXPECT_FALSE(search.onExecutableFound(String(c.path)));
    EXPECT_FALSE(search.onExecutableFound(String(c.path)));  // a home is recorded once
    std::vector<std::string> homes;
    for (const auto& matches : search.unverifiedMatches()) {
      for (int32_t h = 0; h < matches.homes.count(); ++h)
        homes.push_back(matches.homes.at(h).str());
    }
    EXPECT_EQ(homes, c.homes) << c.path;
    if (!c.homes.empty()) {
      EXPECT_EQ(&search.unverifiedMatches()[0].jvm->descriptor(), &shortName);
    }
  }
}

TEST_F(JvmSearchTest, TheVerifierDefaultsToTheLastVerifierArchiveOfThePayload) {
  useLauncher({{"first", kVerifierArchive, 1, "first.jar"},
               {"app", kApplicationArchive, 2, "app.jar"},
               {"second", kVerifierArchive, 3, "second.jar"}},
              0);
  JvmSearch search(context_, payload_.get());
  const VerifierSettings& settings = search.verifierSettings();
  ASSERT_EQ(tempDirs().size(), 2u);  // one directory for each archive
  EXPECT_EQ(revealPaths(settings.classPath).str(),
            "\"" + tempDirs()[1] + kSeparator + "second.jar\"");
  EXPECT_EQ(settings.className.str(), "\"Verify\"");
  EXPECT_EQ(testing_support::readFile(tempDirs()[1] + kSeparator + "second.jar"), "second");
  // The class name is set by now and the class path is no longer empty, so neither the defaults
  // nor the extraction runs again.
  search.verifierSettings();
  EXPECT_EQ(tempDirs().size(), 2u);  // filled in once

  JvmSearch given(context_, payload_.get());
  // Given before the settings are first asked for, these values keep the payload's archive out,
  // and no third directory appears.
  given.setVerifier("v.jar", "V");
  EXPECT_EQ(given.verifierSettings().classPath.str(), "v.jar");
  EXPECT_EQ(tempDirs().size(), 2u);

  // An application archive does not count as a verifier, so lastVerifierArchive gives null and
  // both settings stay empty.
  useLauncher({{"app", kApplicationArchive, 2, "app.jar"}}, 0);
  JvmSearch without(context_, payload_.get());
  EXPECT_TRUE(without.verifierSettings().classPath.empty());
  EXPECT_TRUE(without.verifierSettings().className.empty());
}

}  // namespace
}  // namespace tw
