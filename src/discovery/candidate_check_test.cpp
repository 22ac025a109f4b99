#include "discovery/candidate_check.h"

#include <gtest/gtest.h>

#include <string>

#include "discovery/testing/search_support.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using testing_support::kAcceptedJvm;
using testing_support::kOtherJvm;
using testing_support::kSeparator;
using testing_support::kStandinExe;
using testing_support::kWindows;

// The helper leaves out the origin, so homes count as named and the test for executables found on
// disk is not reached here.
class CandidateCheckTest : public testing_support::SearchTest {
 protected:
  std::unique_ptr<MatchedJvm> check(TagFile& tags, const String& home) {
    JvmFile jvm(tags);
    return checkCandidate(context_, jvm, home, search_->verifierSettings());
  }
};

TEST_F(CandidateCheckTest, AMatchingJvmKeepsItsHomeAsWritten) {
  const String home = standinHome("jre");
  TagFile& tags = descriptor("DESC: Acme 1.8\n");
  // The same home without and with a trailing separator: the match must return each as it was
  // given, while the executable's path in the log is identical for both.
  for (const String& written : {home, home + kSeparator.c_str()}) {
    std::unique_ptr<MatchedJvm> found = check(tags, written);
    ASSERT_NE(found, nullptr) << log_.text();
    EXPECT_EQ(found->home().str(), written.str());
    EXPECT_EQ(&found->descriptor(), &tags);
    EXPECT_FALSE(found->temporary());
    // One separator between home and executable, however the home ends.
    EXPECT_TRUE(logHas("Verifying JVM at " + home.str() + kSeparator + kStandinExe +
                       "\n   for JVM: Acme 1.8\n"))
        << log_.text();
    EXPECT_TRUE(logHas("Found matching JVM at " + written.str() + "\n"));
  }
  // One verification for each of the two spellings, counted over the whole log of the test.
  EXPECT_EQ(logCount("Verifying JVM at"), 2);
}

TEST_F(CandidateCheckTest, AnEmptyHomeOrExecutableIsRejectedSilently) {
  const String home = standinHome("jre");
  EXPECT_EQ(check(descriptor(""), ""), nullptr);
  // The executable is emptied while the home is a good one, so the rejection can only come from
  // JVM_EXE.
  EXPECT_EQ(check(descriptor("JVM_EXE: \"\"\n"), home), nullptr);
  EXPECT_FALSE(log_.exists());
  EXPECT_TRUE(status_.details.empty());
  // No log, no detail line and no step: the return comes before each of them.
  EXPECT_EQ(status_.steps, 0);
}

// A home is written into the matched-JVM file as one line: a home with a
// line break is refused before anything runs, even where the folder exists
// (natively such names are possible) and holds a JVM that would match.
TEST_F(CandidateCheckTest, AHomeWithALineBreakIsRefusedBeforeItIsVerified) {
  const String plain = standinHome("j");
  const struct {
    const char* name;
    const char* shown;  // as the log line writes it
  } cases[] = {
      {"j\nJVM_EXE: other", "j\\nJVM_EXE: other"},
      {"j\rx", "j\\rx"},
      {"jre\r\n", "jre\\r\\n"},
      {"\nj", "\\nj"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    testing_support::RunLogCapture log{context_};
    // On Windows the path is only put together, since such a folder cannot be made there.
    // Elsewhere the folder really exists with a matching JVM in it, so only the line break can be
    // the reason for the null.
    const String home = kWindows ? joinPath(plain, c.name) : standinHome(c.name);
    EXPECT_EQ(check(descriptor(""), home), nullptr);
    const String shownHome = kWindows ? joinPath(plain, c.shown) : scratch_.at(c.shown);
    EXPECT_NE(log.text().find("WARNING: The JVM home " + shownHome.str() +
                              " is not tried: it holds a line break.\n"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(log.text().find("Verifying JVM at"), std::string::npos) << log.text();
  }
  EXPECT_NE(check(descriptor(""), plain), nullptr) << "the plain home still matches";
}

TEST_F(CandidateCheckTest, AMissingExecutableIsLoggedAndStepped) {
  const String home = makeDirs("empty");
  EXPECT_EQ(check(descriptor(""), home), nullptr);
  EXPECT_TRUE(logHas(home.str() + kSeparator + kStandinExe + " does not exist\n")) << log_.text();
  // These are the two steps of the early return for an executable that is not there.
  EXPECT_EQ(status_.steps, 2);
}

TEST_F(CandidateCheckTest, AJvmThatReportsOtherPropertiesIsRejectedButRecordedAsHome) {
  const String home = standinHome("jre11", kOtherJvm);
  TagFile& tags = descriptor("JVM_HOME: somewhere else\n");
  EXPECT_EQ(check(tags, home), nullptr);
  EXPECT_FALSE(logHas("Found matching JVM"));
  // The JVM_HOME written in the descriptor is replaced by the home that was tried, although the
  // JVM was rejected.
  EXPECT_EQ(tags.value("JVM_HOME").str(), home.str());
  // The verification's six, and one for the stand-in's answer, which it
  // writes in one piece as it ends.
  EXPECT_EQ(status_.steps, 7);
}

TEST_F(CandidateCheckTest, TheDetailLineShowsTheDescriptorAndIsPutBack) {
  const String home = standinHome("jre");
  uiSetDetail(context_, kDetailSearching, "Acme");
  // The first candidate fails at the missing executable and the second one matches, which covers
  // putting the line back on both ways out.
  EXPECT_EQ(check(descriptor("DESC: Acme 1.8\n"), home + kSeparator.c_str() + "missing"), nullptr);
  EXPECT_NE(check(descriptor("DESC: Acme 1.8\n"), home), nullptr);
  // Each check adds two entries, its own detail and then the restored one: 1 entry from the setup
  // and 2 for each of 2 checks make 5.
  EXPECT_EQ(status_.details,
            (std::vector<std::string>{"1:Acme", "3:Acme 1.8", "1:Acme", "3:Acme 1.8", "1:Acme"}));
}

TEST_F(CandidateCheckTest, AnExecutableHeldOpenByAnotherProgramStillExists) {
  const String home = standinHome("jre");
  sys::test_hooks::HeldFile held;
  if (!held.hold(home + kSeparator.c_str() + kStandinExe)) {
    GTEST_SKIP() << "Linux files cannot be held locked";
  }
  // The result is left unchecked: the test is about the existence check alone, and a held file may
  // still fail to run.
  check(descriptor(""), home);
  EXPECT_TRUE(logHas("Verifying JVM at "));
  EXPECT_FALSE(logHas("does not exist")) << log_.text();
}

// The third case names a home that would match but empties JVM_PROPERTIES, so it gives a null with
// a warning. The second has properties but no home, so it gives a null without one.
TEST_F(CandidateCheckTest, TheOwnHomeIsTheDescriptorsJvmHome) {
  const String home = standinHome("jre");
  struct Case {
    std::string text;
    bool found;
    bool warned;
  } cases[] = {
      {"JVM_HOME: " + home.str() + "\n", true, false},
      {"", false, false},  // no JVM_HOME: an empty home
      {"JVM_HOME: " + home.str() + "\nJVM_PROPERTIES:\n/:\n", false, true},
  };
  for (const Case& c : cases) {
    testing_support::RunLogCapture log{context_};
    JvmFile jvm(descriptor(c.text, "own.jvm"));
    std::unique_ptr<MatchedJvm> found = checkOwnHome(context_, jvm, search_->verifierSettings());
    EXPECT_EQ(found != nullptr, c.found) << c.text;
    EXPECT_EQ(log.text().find("WARNING: Unable to verify own.jvm because the JVM_PROPERTIES tag "
                              "was not specified.\n") != std::string::npos,
              c.warned)
        << c.text;
  }
}

}  // namespace
}  // namespace tw
