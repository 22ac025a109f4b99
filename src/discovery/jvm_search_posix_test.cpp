// The search and the verifier with the machine's real JDK (the java on
// PATH) and the real Verify.jar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/candidate_check.h"
#include "discovery/jvm_search.h"
#include "discovery/testing/search_support.h"
#include "platform/command_line.h"
#include "platform/test_hooks.h"
#include "process/child_process.h"

namespace tw {
namespace {

using testing_support::besideTests;

String capturedOutput(const String& command, bool errorOutput = false) {
  ChunkedText output;
  ChunkedText error;
  runChild(command,
           ChildOptions{.capture = true, .standardOutput = &output, .standardError = &error});
  return errorOutput ? error.text() : output.text();
}

// The JDK home of the java on PATH, its links resolved.
String realJavaHome() {
  String java = capturedOutput("/bin/sh -c \"readlink -f \\\"$(command -v java)\\\"\"");
  while (!java.empty() && (java[java.length() - 1] == '\n' || java[java.length() - 1] == '\r')) {
    java.erase(java.length() - 1);
  }
  return directoryOf(directoryOf(java));
}

// What the JDK itself reports as its java.version.
std::string javaReleaseVersion(const String& home) {
  const std::string settings =
      capturedOutput(sys::quoteArgument(home + "/bin/java") + " -XshowSettings:properties -version",
                     true)
          .str();
  const std::string key = "java.version = ";
  const size_t at = settings.find(key);
  if (at == std::string::npos) return std::string();
  const size_t start = at + key.size();
  return settings.substr(start, settings.find_first_of("\r\n", start) - start);
}

class RealJvmTest : public testing_support::SearchTest {
 protected:
  void SetUp() override {
    home_ = realJavaHome();  // before the search's PATH hides it
    SearchTest::SetUp();
    ASSERT_FALSE(home_.empty()) << "no java on PATH";
    version_ = javaReleaseVersion(home_);
    ASSERT_FALSE(version_.empty()) << "no java.version from " << home_.str();
  }

  // A descriptor for the real JDK that asks for version.
  void addRealDescriptor(const std::string& version, const std::string& more = "") {
    searchDescriptor(
        "DESC: Real JDK\nJVM_EXE: bin/java\nJVM_PROPERTIES:\n"
        "java.version=" +
        version + "\njava.vendor=...\n/:\n" + more);
  }

  std::vector<std::string> find() {
    OwningList<MatchedJvm> results;
    search_->findJvm(results);
    return homesOf(results);
  }

  String home_;
  std::string version_;
};

TEST_F(RealJvmTest, TheVerifierReportsPropertiesOnePerLine) {
  const String output =
      capturedOutput(sys::quoteArgument(home_ + "/bin/java") + " -cp " +
                     sys::quoteArgument(besideTests("Verify.jar")) +
                     " Verify java.version no.such.property line.separator \"\" java.home");
  EXPECT_EQ(output.str(), "1739021872\n" + version_ + "\nnull\n\\n\nnull\n" + home_.str() + "\n");
}

TEST_F(RealJvmTest, IsFoundThroughTheUserJavaHome) {
  addRealDescriptor(version_);
  context_.settings.userJavaHome = home_;
  EXPECT_EQ(find(), std::vector<std::string>{home_.str()}) << log_.text();
}

TEST_F(RealJvmTest, IsFoundThroughAnAbsolutePathHint) {
  addRealDescriptor(version_, "PATH_HINT: " + home_.str() + "\n");
  EXPECT_EQ(find(), std::vector<std::string>{home_.str()}) << log_.text();
  EXPECT_TRUE(logHas("Checking path hint " + home_.str() + "\n"));
}

TEST_F(RealJvmTest, IsFoundByTheDiskScanWithinTheDriveRoots) {
  machine_.addDrive(home_);
  addRealDescriptor(version_, "SEARCH_ALL: 1\n");
  std::vector<std::string> homes = find();
  ASSERT_EQ(homes.size(), 1u) << log_.text();
  // A JDK 8 has a second java in jre/bin; either is this JDK.
  EXPECT_EQ(homes[0].rfind(home_.str(), 0), 0u) << homes[0];
  EXPECT_TRUE(logHas("Beginning exhaustive search\n"));
}

// The java on the machine's PATH is a chain of links (/usr/bin/java,
// /etc/alternatives/java) into the JDK below /usr/lib/jvm.
TEST_F(RealJvmTest, IsFoundThroughTheJavaOnPathAndThroughJavaHome) {
  addRealDescriptor(">=1.8");
  (void)sys::setEnvironment("PATH", savedPath_.value());
  EXPECT_EQ(find(), std::vector<std::string>{home_.str()}) << log_.text();
  EXPECT_TRUE(
      logHas("Checking JVM at " + home_.str() + " which was found through the PATH entry "));

  (void)sys::setEnvironment("PATH", "");
  (void)sys::setEnvironment("JAVA_HOME", home_);
  EXPECT_EQ(find(), std::vector<std::string>{home_.str()}) << log_.text();
}

// The library's descriptor for Linux distribution JDKs (examples/
// descriptors/linux.jvm, copied beside the tests by the build).
TEST_F(RealJvmTest, TheLibrarysLinuxDescriptorAcceptsThisMachinesJdk) {
  TagFile descriptor(besideTests("descriptors") + "/linux.jvm");
  JvmFile jvm(descriptor);
  EXPECT_NE(checkCandidate(context_, jvm, home_, search_->verifierSettings()), nullptr)
      << log_.text();

  // Its hints alone find a JDK below /usr/lib/jvm, or through PATH.
  (void)sys::setEnvironment("PATH", savedPath_.value());
  search_->addDescriptor(descriptor);
  const std::vector<std::string> found = find();
  ASSERT_EQ(found.size(), 1u) << log_.text();
  EXPECT_TRUE(found[0].rfind("/usr/lib/jvm/", 0) == 0 || found[0] == home_.str()) << found[0];
}

TEST_F(RealJvmTest, ADescriptorAskingForAnotherVersionIsRejected) {
  addRealDescriptor("1.4...");
  context_.settings.userJavaHome = home_;
  EXPECT_TRUE(find().empty());
  EXPECT_TRUE(logHas("Verifying JVM at " + home_.str() + "/bin/java\n"));
  EXPECT_FALSE(logHas("Found matching JVM"));
}

}  // namespace
}  // namespace tw
