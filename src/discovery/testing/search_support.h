// The setting of the search tests: the launch tests' scratch launcher and
// temporary directory, JVM homes that hold the Java stand-in of
// tests/support (which answers the verifier from the standin.properties
// of its home), descriptors for them, and the run's JvmSearch with the
// real Verify.jar as its verifier, on the real machine with test drives.
#ifndef TW_DISCOVERY_TESTING_SEARCH_SUPPORT_H_
#define TW_DISCOVERY_TESTING_SEARCH_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/paths.h"
#include "discovery/jvm_search.h"
#include "launch/testing/launch_support.h"
#include "platform/saved_variable.h"
#include "platform/system.h"
#include "platform/testing/fake_machine.h"
#include "tags/tag_file.h"

namespace tw::testing_support {

// The stand-in's name inside a JVM home, as descriptors write JVM_EXE.
inline const char* const kStandinExe = kWindows ? "bin\\java.exe" : "bin/java";
inline const char* const kStandinFile = kWindows ? "java.exe" : "java";
inline const std::string kSeparator(1, sys::kPathSeparator);

// The properties of a JVM that the default descriptor accepts, and of one
// it does not.
inline const char* const kAcceptedJvm = "java.vendor=Acme\njava.version=1.8.0_202\n";
inline const char* const kOtherJvm = "java.vendor=Acme\njava.version=11.0.2\n";

// A file built beside the test program (the stand-in, Verify.jar).
inline String besideTests(const char* name) {
  return joinPath(directoryOf(sys::moduleFileName()), name);
}

// The search runs without JAVA_HOME and with a PATH that leads to no java,
// unless a test sets them: the machine's own JVMs stay out of it.
class SearchTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    for (const char* name : {"TW_STANDIN_REPORT", "TW_STANDIN_STDOUT", "TW_STANDIN_EXIT"}) {
      (void)sys::removeEnvironment(name);
    }
    (void)sys::removeEnvironment("JAVA_HOME");
    (void)sys::setEnvironment("PATH", scratch_.makeDir("no-java"));
    search_ = std::make_unique<JvmSearch>(context_, payload_.get(), machine_);
    search_->setVerifier("\"" + besideTests("Verify.jar") + "\"", "\"Verify\"");
  }

  // A test drive over the directory relative (made when missing); returns
  // its root as the search lists it.
  String testDrive(const std::string& relative) { return machine_.addDrive(makeDirs(relative)); }

  // Makes every missing directory of relative (written with '/') below
  // the scratch directory; returns its path.
  String makeDirs(const std::string& relative) {
    std::string partial;
    for (size_t i = 0; i <= relative.size(); ++i) {
      if (i == relative.size() || relative[i] == '/') scratch_.makeDir(partial);
      if (i < relative.size()) partial += relative[i];
    }
    return scratch_.at(relative);
  }

  // A JVM home at relative: the stand-in as bin/java(.exe) or bin/exeName,
  // answering properties ("name=value" lines).
  String standinHome(const std::string& relative, const std::string& properties = kAcceptedJvm,
                     const char* exeName = kStandinFile) {
    makeDirs(relative + "/bin");
    const String program = scratch_.at(relative + "/bin/" + exeName);
    EXPECT_TRUE(sys::copyFile(besideTests(kStandinFile), program).ok()) << program.str();
    (void)sys::markExecutable(program);
    writeFile(scratch_.at(relative + "/standin.properties"), properties);
    return scratch_.at(relative);
  }

  // A descriptor from tag text; JVM_EXE (the stand-in), JVM_PROPERTIES
  // (java.version 1.8...), DESC and the class path tags are added where the
  // text lacks them.
  TagFile& descriptor(const std::string& text, const char* sourceName = "test.jvm") {
    auto tags = std::make_unique<TagFile>();
    std::string full = text;
    auto addUnlessGiven = [&](const std::string& name, const std::string& line) {
      if (text.find(name + ":") == std::string::npos) full += line + "\n";
    };
    addUnlessGiven("JVM_EXE", std::string("JVM_EXE: ") + kStandinExe);
    addUnlessGiven("JVM_PROPERTIES", "JVM_PROPERTIES: java.version=1.8...");
    addUnlessGiven("DESC", "DESC: Test JVM");
    addUnlessGiven("CLASSPATH", "CLASSPATH: \"-cp \"");
    addUnlessGiven("CLASSPATH_SEPARATOR",
                   std::string("CLASSPATH_SEPARATOR: ") + (kWindows ? ";" : ":"));
    MemoryReader stream{String(full)};
    tags->parse(stream, sourceName, 0, -1);
    descriptors_.push_back(std::move(tags));
    return *descriptors_.back();
  }

  // A descriptor added to the search.
  TagFile& searchDescriptor(const std::string& text, const char* sourceName = "test.jvm") {
    TagFile& tags = descriptor(text, sourceName);
    search_->addDescriptor(tags);
    return tags;
  }

  // The homes of the results, in order.
  static std::vector<std::string> homesOf(const OwningList<MatchedJvm>& results) {
    std::vector<std::string> homes;
    for (int32_t i = 0; i < results.count(); ++i) homes.push_back(results.get(i)->home().str());
    return homes;
  }

  bool logHas(const std::string& text) const { return log_.text().find(text) != std::string::npos; }

  // How often text occurs in the run log.
  int logCount(const std::string& text) const {
    const std::string log = log_.text();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  std::vector<std::unique_ptr<TagFile>> descriptors_;
  MachineWithTestDrives machine_;
  sys::ScopedVariable savedPath_{"PATH"};
  sys::ScopedVariable savedJavaHome_{"JAVA_HOME"};
  std::unique_ptr<JvmSearch> search_;
};

}  // namespace tw::testing_support

#endif  // TW_DISCOVERY_TESTING_SEARCH_SUPPORT_H_
