// The hint search for the JVMs users have today: patterns in path and
// registry hints, the JVMs that JAVA_HOME and PATH lead to, and old
// descriptors that find what they always found. With the Java stand-in,
// on test drives (scratch directories that the test machine lists as its
// drives).
#include "discovery/hint_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/testing/search_support.h"
#include "platform/test_hooks.h"
#include "platform/testing/test_registry.h"

namespace tw {
namespace {

using testing_support::kAcceptedJvm;
using testing_support::kOtherJvm;
using testing_support::kSeparator;
using testing_support::kWindows;

using Homes = std::vector<std::string>;

// Adds a restartable search and log helpers to SearchTest. The tests feed descriptor text in, call
// find() and compare the homes, then read the log to learn which candidates were tried and in what
// order.
class HintSearchTest : public testing_support::SearchTest {
 protected:
  // A new search, for the next case of a table.
  void restart() {
    // A new JvmSearch starts without the descriptors and results of the last case. The context
    // outlives it, so its userJavaHome has to be emptied by hand.
    search_ = std::make_unique<JvmSearch>(context_, payload_.get(), machine_);
    search_->setVerifier("\"" + testing_support::besideTests("Verify.jar") + "\"", "\"Verify\"");
    context_.settings.userJavaHome = String();
  }

  // Hands back plain paths to compare and keeps the MatchedJvm objects in found_, so that a test
  // can still ask them for more, such as temporary().
  Homes find() {
    OwningList<MatchedJvm> results;
    search_->findJvm(results);
    found_ = std::move(results);
    return homesOf(found_);
  }

  // The path of relative (written with '/') below a drive root.
  static std::string onDrive(const String& root, const std::string& relative) {
    std::string path = root.str() + kSeparator + relative;
    // On Windows "Java/jdk-18" becomes "Java\jdk-18", as the search logs it; on Linux the loop
    // changes nothing.
    for (char& c : path) {
      if (c == '/') c = sys::kPathSeparator;
    }
    return path;
  }

  // Where in the log text first appears; npos when it does not.
  size_t logPosition(const std::string& text) const { return log_.text().find(text); }

  OwningList<MatchedJvm> found_;
};

TEST_F(HintSearchTest, APathPatternTriesTheNewestMatchingFolderFirst) {
  // The search sees this scratch directory as a drive, so homes made under "c/" are reached by
  // hints that begin with a separator.
  const String root = testDrive("c");
  standinHome("c/Java/jdk-17.0.9");
  // Newer than 17.0.9 when the parts are compared as numbers, older when they are compared as
  // text.
  standinHome("c/Java/jdk-17.0.10");
  standinHome("c/Java/jdk-11.0.2");
  standinHome("c/Java/jdk-18", kOtherJvm);  // the newest, but not accepted
  standinHome("c/Java/jre-99");             // accepted, but not matched
  standinHome("setup/jvms/jdk-1.8.0_1");
  standinHome("setup/jvms/jdk-1.8.0_11");
  // The first hint has to pass over the rejected jdk-18, the second leaves all but the 11 aside,
  // and the third, being relative, is searched beside the launcher and so gives a temporary JVM.
  struct Case {
    std::string hint;
    Homes expected;
    bool temporary;
  } cases[] = {
      {kSeparator + "Java" + kSeparator + "jdk-*", {onDrive(root, "Java/jdk-17.0.10")}, false},
      {kSeparator + "Java" + kSeparator + "jdk-11*", {onDrive(root, "Java/jdk-11.0.2")}, false},
      {"jvms" + kSeparator + "jdk-*", {scratch_.at("setup/jvms/jdk-1.8.0_11").str()}, true},
  };
  for (const auto& c : cases) {
    restart();
    testing_support::RunLogCapture log{context_};
    searchDescriptor("PATH_HINT: " + c.hint + "\n");
    EXPECT_EQ(find(), c.expected) << c.hint;
    if (!c.expected.empty()) {
      EXPECT_EQ(found_.get(0)->temporary(), c.temporary) << c.hint;
    }
    EXPECT_EQ(log.text().find("jre-99"), std::string::npos) << c.hint;
  }
  // The rejected newest one was tried first, and nothing after the match.
  restart();
  testing_support::RunLogCapture log{context_};
  searchDescriptor("PATH_HINT: " + kSeparator + "Java" + kSeparator + "jdk-*\n");
  find();
  auto logPosition = [&](const std::string& text) { return log.text().find(text); };
  // The line end in the searched text keeps a longer path with the same beginning from counting.
  const size_t newest = logPosition("Checking path hint " + onDrive(root, "Java/jdk-18") + "\n");
  const size_t found =
      logPosition("Checking path hint " + onDrive(root, "Java/jdk-17.0.10") + "\n");
  // npos is the largest size_t: if the second line were missing, the comparison below would still
  // hold, so both are required first.
  ASSERT_NE(newest, std::string::npos) << log.text();
  ASSERT_NE(found, std::string::npos) << log.text();
  EXPECT_LT(newest, found);
  EXPECT_EQ(logPosition("Checking path hint " + onDrive(root, "Java/jdk-17.0.9") + "\n"),
            std::string::npos);
}

// The descriptor does not opt out of JAVA_HOME and PATH, so the empty result also relies on an
// environment that leads to no accepted JVM.
TEST_F(HintSearchTest, APathPatternThatMatchesNothingIsLogged) {
  const String root = testDrive("c");
  standinHome("c/Java/jdk-17");
  searchDescriptor("PATH_HINT: " + kSeparator + "Java" + kSeparator + "zulu-*\n");
  EXPECT_TRUE(find().empty());
  EXPECT_TRUE(logHas("No folder matches path hint " + onDrive(root, "Java/zulu-*") + "\n"))
      << log_.text();
}

// Order comes from the key names 21, 17.0.2 and 11.0.22, not from the homes they hold. The path
// hint names a JVM too, which must lose to the registry and win where there is no registry.
TEST_F(HintSearchTest, ARegistryPatternTriesTheNewestKeyFirst) {
  testing_support::TestRegistry registry;
  const String jdk21 = standinHome("registered/jdk-21", kOtherJvm);  // not accepted
  const String jdk17 = standinHome("registered/jdk-17");
  const String jdk11 = standinHome("registered/jdk-11");
  const String media = standinHome("setup/jre");
  const bool hasRegistry = registry.setText("Vendor\\JDK\\21", "JavaHome", jdk21) &&
                           registry.setText("Vendor\\JDK\\17.0.2", "JavaHome", jdk17) &&
                           registry.setText("Vendor\\JDK\\11.0.22", "JavaHome", jdk11);
  // The last segment is the value to read; the star takes the place of one whole key name.
  const std::string hint = "\\" + registry.hintPrefix().str() + "\\Vendor\\JDK\\*\\JavaHome";
  searchDescriptor("PLATFORM_HINT: " + hint + "\nPATH_HINT: jre\n");
  if (!hasRegistry) {
    // No registry: the usual warning, and the path hints go on.
    EXPECT_EQ(find(), Homes{media.str()});
    EXPECT_TRUE(logHas("WARNING: Invalid platform hint: "));
    return;
  }
  EXPECT_EQ(find(), Homes{jdk17.str()});
  // A 32-bit program on 64-bit Windows asks the views by name, the 64-bit one first; elsewhere
  // viewName adds nothing to the logged location.
  const std::string view = sys::runsUnderWow64() ? " (64-bit registry view)" : "";
  const std::string base = "\\" + registry.hintPrefix().str() + "\\Vendor\\JDK\\";
  const size_t first =
      logPosition("Checking JVM at " + jdk21.str() + " which was resolved from platform hint " +
                  base + "21\\JavaHome" + view + "\n");
  const size_t second =
      logPosition("Checking JVM at " + jdk17.str() + " which was resolved from platform hint " +
                  base + "17.0.2\\JavaHome" + view + "\n");
  ASSERT_NE(first, std::string::npos) << log_.text();
  ASSERT_NE(second, std::string::npos) << log_.text();
  EXPECT_LT(first, second);
  EXPECT_FALSE(logHas("Checking JVM at " + jdk11.str()));
}

// A 64-bit JDK registers itself in the 64-bit view, which a 32-bit
// program does not see by default. Runs in a 64-bit Wine prefix through
// tests/integration/test_registry_views.py.
TEST_F(HintSearchTest, UnderWow64AJvmInEitherRegistryViewIsFound) {
  if (!sys::runsUnderWow64()) GTEST_SKIP() << "not a 32-bit program on 64-bit Windows";
  // Windows keeps separate 32-bit and 64-bit software keys in this hive, so "Both\21" can hold two
  // homes at once.
  testing_support::TestRegistry registry(sys::RegistryRoot::kLocalMachine);
  using sys::RegistryView;
  const String jdk64 = standinHome("x64/jdk-17");
  const String jdk32 = standinHome("x86/jre-8");
  const String both64 = standinHome("x64/jdk-21");
  const String both32 = standinHome("x86/jdk-21");
  ASSERT_TRUE(registry.setText("Only64\\17", "JavaHome", jdk64, RegistryView::k64Bit));
  ASSERT_TRUE(registry.setText("Only32\\1.8", "JavaHome", jdk32, RegistryView::k32Bit));
  ASSERT_TRUE(registry.setText("Both\\21", "JavaHome", both64, RegistryView::k64Bit));
  ASSERT_TRUE(registry.setText("Both\\21", "JavaHome", both32, RegistryView::k32Bit));
  const std::string base = "\\" + registry.hintPrefix().str() + "\\";
  struct Case {
    std::string hint;
    Homes expected;
  } cases[] = {
      {base + "Only64\\*\\JavaHome", {jdk64.str()}},
      {base + "Only32\\*\\JavaHome", {jdk32.str()}},
      {base + "Both\\21\\JavaHome", {both64.str()}},  // the 64-bit view first
  };
  for (const Case& c : cases) {
    restart();
    searchDescriptor("PLATFORM_HINT: " + c.hint + "\n");
    EXPECT_EQ(find(), c.expected) << c.hint;
  }
}

// The descriptor's own hint leads nowhere, so the result shows the environment's order: JAVA_HOME
// first, then PATH from left to right.
TEST_F(HintSearchTest, JavaHomeAndPathLeadToJvmsWhenTheHintsFindNone) {
  const String javaHome = standinHome("env/jdk-17");
  const String onPath = standinHome("env/jdk-21");
  const String rejected = standinHome("env/jdk-11", kOtherJvm);
  const std::string missing = scratch_.at("env/no-such-jdk").str();
  // PATH lists the bin folders, while the search is expected to report the home above them.
  const std::string pathBin = onPath.str() + kSeparator + "bin";
  const std::string rejectedBin = rejected.str() + kSeparator + "bin";
  const std::string list = std::string(1, kWindows ? ';' : ':');
  struct Case {
    const char* name;
    const char* javaHome;  // null: unset
    std::string javaHomeValue;
    std::string path;
    Homes expected;
    std::string logged;
  } cases[] = {
      {"JAVA_HOME names a JVM",
       "set",
       javaHome.str(),
       pathBin,
       {javaHome.str()},
       "Checking JVM at " + javaHome.str() + " which was found through JAVA_HOME\n"},
      {"JAVA_HOME names a missing folder",
       "set",
       missing,
       pathBin,
       {onPath.str()},
       missing + kSeparator + testing_support::kStandinExe + " does not exist\n"},
      {"JAVA_HOME unset",
       nullptr,
       "",
       rejectedBin + list + pathBin,
       {onPath.str()},
       "Checking JVM at " + onPath.str() + " which was found through the PATH entry " + pathBin +
           "\n"},
      {"JAVA_HOME empty",
       "set",
       "",
       pathBin,
       {onPath.str()},
       "WARNING: JAVA_HOME is set but empty; it names no JVM.\n"},
      {"JAVA_HOME names a JVM the descriptor rejects",
       "set",
       rejected.str(),
       pathBin,
       {onPath.str()},
       "Checking JVM at " + rejected.str() + " which was found through JAVA_HOME\n"},
      {"nothing at all", nullptr, "", "", {}, "using platform specific JVM Path hints\n"},
  };
  for (const Case& c : cases) {
    restart();
    testing_support::RunLogCapture log{context_};
    // The process environment is not part of restart(), so each case settles both variables; unset
    // and empty are different cases, told apart by the null pointer.
    if (c.javaHome) {
      (void)sys::setEnvironment("JAVA_HOME", String(c.javaHomeValue));
    } else {
      (void)sys::removeEnvironment("JAVA_HOME");
    }
    (void)sys::setEnvironment("PATH", String(c.path));
    searchDescriptor("PATH_HINT: missing\n");
    EXPECT_EQ(find(), c.expected) << c.name;
    EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.name << ": " << log.text();
  }
}

TEST_F(HintSearchTest, ADescriptorCanOptOutOfJavaHomeAndPath) {
  const String javaHome = standinHome("env/jdk-17");
  (void)sys::setEnvironment("JAVA_HOME", javaHome);
  (void)sys::setEnvironment("PATH", javaHome + kSeparator.c_str() + "bin");
  // JAVA_HOME and PATH both name an acceptable JVM here, so only the tag can keep it from being
  // found.
  searchDescriptor("DESC: Own JVMs only\nSEARCH_PLATFORM_PATHS: 0\nPATH_HINT: missing\n");
  EXPECT_TRUE(find().empty());
  EXPECT_TRUE(
      logHas("Not searching for Own JVMs only through JAVA_HOME and PATH "
             "(SEARCH_PLATFORM_PATHS is 0)\n"));
  // An empty result alone could also mean a JVM that was checked and rejected; the log shows that
  // none was tried.
  EXPECT_FALSE(logHas("Checking JVM at"));
  EXPECT_FALSE(logHas("Verifying JVM at " + javaHome.str()));

  // The counterpart with the tag at 1: the same environment now yields the JVM, which proves that
  // the tag made the difference.
  restart();
  searchDescriptor("DESC: Any JVM\nSEARCH_PLATFORM_PATHS: 1\nPATH_HINT: missing\n");
  EXPECT_EQ(find(), Homes{javaHome.str()});
}

TEST_F(HintSearchTest, AJavaOnPathThroughALinkLeadsToTheLinkedJdk) {
  const String jdk = standinHome("jvm/jdk-17.0.2");
  makeDirs("links");
  // Names the link unlike "bin" and puts it in another folder, so that the parent of the PATH
  // entry is not the JDK; the home comes out only when the link is followed.
  const String link = scratch_.at("links/java-bin");
  if (!sys::test_hooks::makeDirectoryLink(link, jdk + kSeparator.c_str() + "bin")) {
    GTEST_SKIP() << "no directory links here";
  }
  (void)sys::setEnvironment("PATH", link);
  searchDescriptor("PATH_HINT: missing\n");
  const Homes found = find();
  ASSERT_EQ(found.size(), 1u) << log_.text();
  // Compares just the end, because following links may spell the folders above the JDK differently
  // from the scratch path.
  const std::string tail = kSeparator + "jvm" + kSeparator + "jdk-17.0.2";
  EXPECT_EQ(found[0].substr(found[0].size() - tail.size()), tail) << found[0];
}

// Descriptors written before patterns, minimum versions and the platform
// strategy find what they found before, also when JAVA_HOME and PATH lead
// to other JVMs they accept: the environment comes after a descriptor's
// own hints.
TEST_F(HintSearchTest, OldDescriptorsFindWhatTheyFoundBefore) {
  const String root = testDrive("d");
  // An empty root would make onDrive() name a path at the top of the file system instead of one in
  // the scratch directory.
  ASSERT_FALSE(root.empty());
  const String media = standinHome("setup/jre");
  standinHome("d/Program Files/Acme/jre1.8.0_202");
  const String installed(onDrive(root, "Program Files/Acme/jre1.8.0_202"));
  const String other = standinHome("env/jdk-8");  // accepted by every case
  standinHome("setup/jre11", kOtherJvm);
  const std::string installedHint =
      kSeparator + "Program Files" + kSeparator + "Acme" + kSeparator + "jre1.8.0_202";
  // In the case with hints in order both installed JVMs exist and the earlier hint wins. With two
  // descriptors the first rejects setup/jre for its version, and the second then accepts the same
  // folder.
  struct Case {
    const char* name;
    std::vector<std::string> descriptors;
    Homes expected;
  } cases[] = {
      {"a relative path hint", {"PATH_HINT: jre\n"}, {media.str()}},
      {"an absolute path hint", {"PATH_HINT: " + installedHint + "\n"}, {installed.str()}},
      {"hints in order",
       {"PATH_HINT:\n  missing\n  " + installedHint + "\n  jre\n/:\n"},
       {installed.str()}},
      {"the second descriptor's hint",
       {"JVM_PROPERTIES: java.version=11...\nPATH_HINT: jre\n", "PATH_HINT: jre\n"},
       {media.str()}},
      {"a prefix and an exact vendor",
       {"JVM_PROPERTIES:\n  java.vendor=Acme\n  java.version=1.8.0...\n/:\nPATH_HINT: jre\n"},
       {media.str()}},
      {"a version that is no longer installed",
       {"JVM_PROPERTIES: java.version=1.4...\nPATH_HINT: jre\n"},
       {}},
  };
  // Each case runs twice: once with nothing to find in the environment, once with JAVA_HOME and
  // PATH naming another JVM, which must not displace what the hints find.
  for (const char* environment : {"neutral", "other JVMs"}) {
    for (const Case& c : cases) {
      restart();
      if (std::string(environment) == "neutral") {
        (void)sys::removeEnvironment("JAVA_HOME");
        (void)sys::setEnvironment("PATH", scratch_.makeDir("no-java"));
      } else {
        (void)sys::setEnvironment("JAVA_HOME", other);
        (void)sys::setEnvironment("PATH", other + kSeparator.c_str() + "bin");
      }
      for (const std::string& text : c.descriptors) searchDescriptor(text);
      Homes expected = c.expected;
      // Where the hints find nothing, a JVM the environment names is
      // found now (the platform's list was empty before).
      if (expected.empty() && std::string(environment) != "neutral") {
        // Of these cases only the one that asks for 1.4 expects nothing; env/jdk-8 does not
        // satisfy it, so the expectation stays empty in both environments.
        const bool accepts = c.descriptors[0].find("1.4...") == std::string::npos;
        if (accepts) expected = {other.str()};
      }
      EXPECT_EQ(find(), expected) << c.name << " (" << environment << ")";
    }
  }
}

}  // namespace
}  // namespace tw
