#include "discovery/verification.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "discovery/testing/search_support.h"
#include "launch/testing/standin_report.h"
#include "payload/file_layout.h"

namespace tw {
namespace {

using testing_support::kSeparator;
using testing_support::kStandinExe;
using testing_support::kWindows;

using testing_support::lastStandInReport;

class VerificationTest : public testing_support::SearchTest {
 protected:
  void TearDown() override {
    for (const char* name : {"TW_STANDIN_REPORT", "TW_STANDIN_STDOUT"})
      (void)sys::removeEnvironment(name);
    SearchTest::TearDown();
  }

  // Passes no memory, so the result comes from the run itself. The class name carries its own
  // quotes, since it goes into a command line.
  bool verify(TagFile& tags, const String& home, const char* className = "\"Verify\"") {
    JvmFile jvm(tags);
    return verifyJvm(context_, jvm, home, search_->verifierSettings().classPath, className);
  }
};

TEST_F(VerificationTest, RunsTheVerifierClassWithThePropertyNamesInOrder) {
  const String home = standinHome("jre");
  const String report = scratch_.at("report.txt");
  (void)sys::setEnvironment("TW_STANDIN_REPORT", report);
  TagFile& tags = descriptor(
      "REQ_JAVA_ARGS: -Xshare:off\n"
      "JVM_PROPERTIES:\njava.version = 1.8...\njava.vendor=Acme\n/:\n");
  EXPECT_TRUE(verify(tags, home)) << log_.text();

  auto run = lastStandInReport(report);
  EXPECT_EQ(run["class"], std::vector<std::string>{"Verify"});
  // The names arrive in the descriptor's order and without the spaces written around the first
  // equals sign. The order matters because the answer's values are matched to the properties by
  // position.
  EXPECT_EQ(run["arg"], (std::vector<std::string>{"java.version", "java.vendor"}));
  ASSERT_EQ(run["option"].size(), 2u);
  // rfind with position 0 can match only at the start, so this checks that the option begins with
  // -cp.
  EXPECT_EQ(run["option"][0].rfind("-cp ", 0), 0u);
  EXPECT_NE(run["option"][0].find(testing_support::besideTests("Verify.jar").str()),
            std::string::npos);
  EXPECT_EQ(run["option"][1], "-Xshare:off");
  EXPECT_EQ(run["cwd"], std::vector<std::string>{scratch_.at("setup").str()});
  EXPECT_EQ(run["env.JAVA_HOME"], std::vector<std::string>{home.str()});
  // The verification's six, and one for the answer, read in one piece.
  EXPECT_EQ(status_.steps, 7);
}

TEST_F(VerificationTest, HomesAndTemporaryFoldersWithTokenLikeNamesAreUsedAsTheyAre) {
  // " and F" would be read as an environment variable in "C# and F#".
  (void)sys::setEnvironment(" and F", "INJECTED");
  const String report = scratch_.at("report.txt");
  (void)sys::setEnvironment("TW_STANDIN_REPORT", report);
  useLauncher({{"PK verifier", kVerifierArchive, 5, "Verify.jar"}}, 0);
  // Names with #, @ and %, which must reach the JVM unchanged although # and @ mark tokens in the
  // command's expansion.
  for (const char* name : {"C# and F#", "a##b", "x@y", "My%20App%20v2"}) {
    const String folder = makeDirs(name);
    // The temporary folder lies inside the oddly named one, so the name is part of the class path
    // as well as of the home.
    context_.settings.tempDirOption = withTrailingSeparator(folder);
    // Drops the folder of the previous name, so that tempDirs()[0] below is the one made by this
    // search.
    context_.removals.directories.clear();
    JvmSearch search(context_, payload_.get());
    const VerifierSettings& verifier = search.verifierSettings();
    ASSERT_EQ(tempDirs().size(), 1u) << name;
    const String home = standinHome(std::string(name) + "/jre");
    // The token must become exactly the home's path. The doubled quotes around it belong to the
    // quoted argument and do not appear in the option that the JVM receives.
    JvmFile jvm(descriptor("REQ_JAVA_ARGS: \"-Dhome=\"\"@JVM_HOME@\"\"\"\n"));
    EXPECT_TRUE(verifyJvm(context_, jvm, home, verifier.classPath, verifier.className))
        << name << "\n"
        << log_.text();

    auto run = lastStandInReport(report);
    const String jar = joinPath(String(tempDirs()[0].c_str()), "Verify.jar");
    // The class path is exactly the verifier archive: no empty element.
    EXPECT_EQ(run["option"], (std::vector<std::string>{"-cp " + jar.str(), "-Dhome=" + home.str()}))
        << name;
    EXPECT_EQ(run["class"], std::vector<std::string>{"Verify"}) << name;
    EXPECT_EQ(run["env.JAVA_HOME"], std::vector<std::string>{home.str()}) << name;
  }
  (void)sys::removeEnvironment(" and F");
}

TEST_F(VerificationTest, AHomeWithADoubleQuoteIsRefused) {
  if (kWindows) GTEST_SKIP() << "no Windows path holds a double quote";
  const String home = standinHome("x\" -Dinjected=yes \"y");
  EXPECT_FALSE(verify(descriptor(""), home));
  EXPECT_TRUE(logHas("ERROR: Unable to verify the JVM at " + home.str() + ": The path " +
                     home.str() +
                     " contains a double quote, which cannot be passed on a command line."))
      << log_.text();
  // The command is refused before any script runs, so there is no step for output. The six are
  // still reported because verifyJvm does so after its catch blocks.
  EXPECT_EQ(status_.steps, 6);
}

// The home is set before the command is built, so a rejected candidate replaces the accepted one
// in the tag. Whoever needs the accepted home afterwards must not rely on an earlier value.
TEST_F(VerificationTest, TheHomeStaysInTheDescriptorWhateverTheResult) {
  const String accepted = standinHome("jre");
  const String other = standinHome("jre11", testing_support::kOtherJvm);
  TagFile& tags = descriptor("");
  EXPECT_TRUE(verify(tags, accepted));
  EXPECT_EQ(tags.value("JVM_HOME").str(), accepted.str());
  EXPECT_FALSE(verify(tags, other));
  EXPECT_EQ(tags.value("JVM_HOME").str(), other.str());
}

TEST_F(VerificationTest, PropertyLinesWithoutEqualsSignAreSkippedWithAWarning) {
  const String home = standinHome("jre");
  TagFile& tags = descriptor("JVM_PROPERTIES:\njava.version\njava.vendor=Acme\n/:\n", "acme.jvm");
  EXPECT_TRUE(verify(tags, home));
  EXPECT_TRUE(
      logHas("WARNING: Invalid JVM_PROPERTIES setting (java.version) in JVM File "
             "acme.jvm\n"));
  // The skipped line does not make the descriptor accept everything: the vendor line after it
  // still decides.
  TagFile& wrong = descriptor("JVM_PROPERTIES:\njava.version\njava.vendor=Other\n/:\n");
  EXPECT_FALSE(verify(wrong, home));
}

TEST_F(VerificationTest, WithoutPropertiesTheMarkerAloneIsEnough) {
  const String home = standinHome("jre", "");
  EXPECT_TRUE(verify(descriptor("JVM_PROPERTIES:\n/:\n"), home));
  EXPECT_FALSE(verify(descriptor(""), home));  // java.version is null there
}

TEST_F(VerificationTest, AnAnswerWithoutTheMarkerIsAnError) {
  const String home = standinHome("jre");
  struct Case {
    const char* output;  // what a program other than the verifier prints
    const char* lastLine;
  } cases[] = {
      {"", ""},
      {"Error: could not find or load main class\n", "Error: could not find or load main class"},
      {"1739021873\nAcme\n1.8.0\n", "1.8.0"},
  };
  // The third output has the shape of an answer, but its first line is not the marker. It is
  // therefore rejected, and its last line, 1.8.0, is what the log shows.
  for (const Case& c : cases) {
    // A new capture for each case, so that a message from an earlier one cannot satisfy the
    // search.
    testing_support::RunLogCapture log{context_};
    (void)sys::setEnvironment("TW_STANDIN_STDOUT", c.output);
    EXPECT_FALSE(verify(descriptor(""), home, "Other")) << c.output;
    // Two line ends are expected: verifyJvm puts one into the message and the log adds its own.
    EXPECT_NE(log.text().find(std::string("ERROR: Invalid magic value: ") + c.lastLine + "\n\n"),
              std::string::npos)
        << log.text();
  }
}

TEST_F(VerificationTest, AJvmThatCannotBeStartedIsRejected) {
  makeDirs("broken/bin");
  const String program =
      scratch_.at(std::string("broken/") + (kWindows ? "bin/java.exe" : "bin/java"));
  // The file exists and is marked executable, so the failure comes from starting it. verifyJvm
  // catches that and returns false, which lets a search go on to other candidates.
  testing_support::writeFile(program, "this is no program\n");
  (void)sys::markExecutable(program);
  EXPECT_FALSE(verify(descriptor(""), scratch_.at("broken")));
  EXPECT_TRUE(logHas("ERROR: Unable to verify the JVM at " + scratch_.at("broken").str() + ": "))
      << log_.text();
  // The verification's six; no output was read.
  EXPECT_EQ(status_.steps, 6);
}

}  // namespace
}  // namespace tw
