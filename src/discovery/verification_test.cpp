#include "discovery/verification.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "discovery/testing/search_support.h"

namespace tw {
namespace {

using testing_support::kSeparator;
using testing_support::kStandinExe;
using testing_support::kWindows;

// The last run of the stand-in as its report tells it: every value of a
// key, in order (values are compared as written, escapes and all).
std::map<std::string, std::vector<std::string>> lastReport(const String& path) {
  std::map<std::string, std::vector<std::string>> report;
  const std::string content = testing_support::readFile(path);
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(start, end - start);
    start = end + 1;
    if (line == "run") report.clear();
    const size_t equals = line.find('=');
    if (equals != std::string::npos)
      report[line.substr(0, equals)].push_back(line.substr(equals + 1));
  }
  return report;
}

std::string escaped(const std::string& text) {
  std::string result;
  for (char c : text) result += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return result;
}

class VerificationTest : public testing_support::SearchTest {
 protected:
  void TearDown() override {
    for (const char* name : {"TW_STANDIN_REPORT", "TW_STANDIN_STDOUT"})
      sys::removeEnvironment(name);
    SearchTest::TearDown();
  }

  bool verify(TagFile& tags, const String& home, const char* className = "\"Verify\"") {
    JvmFile jvm(tags);
    return verifyJvm(context_, jvm, home, search_->verifierSettings().classPath, className);
  }
};

TEST_F(VerificationTest, RunsTheVerifierClassWithThePropertyNamesInOrder) {
  const String home = standinHome("jre");
  const String report = scratch_.at("report.txt");
  sys::setEnvironment("TW_STANDIN_REPORT", report);
  TagFile& tags = descriptor(
      "REQ_JAVA_ARGS: -Xshare:off\n"
      "JVM_PROPERTIES:\njava.version = 1.8...\njava.vendor=Acme\n/:\n");
  EXPECT_TRUE(verify(tags, home)) << log_.text();

  auto run = lastReport(report);
  EXPECT_EQ(run["class"], std::vector<std::string>{"Verify"});
  EXPECT_EQ(run["arg"], (std::vector<std::string>{"java.version", "java.vendor"}));
  ASSERT_EQ(run["option"].size(), 2u);
  EXPECT_EQ(run["option"][0].rfind("-cp ", 0), 0u);
  EXPECT_NE(run["option"][0].find(escaped(testing_support::besideTests("Verify.jar").str())),
            std::string::npos);
  EXPECT_EQ(run["option"][1], "-Xshare:off");
  EXPECT_EQ(run["cwd"], std::vector<std::string>{escaped(scratch_.at("setup").str())});
  EXPECT_EQ(run["env.JAVA_HOME"], std::vector<std::string>{escaped(home.str())});
  EXPECT_GE(status_.steps, 6);
}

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
  for (const Case& c : cases) {
    testing_support::RunLogCapture log{context_};
    sys::setEnvironment("TW_STANDIN_STDOUT", c.output);
    EXPECT_FALSE(verify(descriptor(""), home, "Other")) << c.output;
    EXPECT_NE(log.text().find(std::string("ERROR: Invalid magic value: ") + c.lastLine + "\n\n"),
              std::string::npos)
        << log.text();
  }
}

TEST_F(VerificationTest, AJvmThatCannotBeStartedIsRejected) {
  makeDirs("broken/bin");
  const String program =
      scratch_.at(std::string("broken/") + (kWindows ? "bin/java.exe" : "bin/java"));
  testing_support::writeFile(program, "this is no program\n");
  sys::markExecutable(program);
  EXPECT_FALSE(verify(descriptor(""), scratch_.at("broken")));
  EXPECT_TRUE(logHas("ERROR: Unable to verify the JVM at " + scratch_.at("broken").str() + ": "))
      << log_.text();
  EXPECT_GE(status_.steps, 6);
}

}  // namespace
}  // namespace tw
