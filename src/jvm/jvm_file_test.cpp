#include "jvm/jvm_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/exceptions.h"
#include "core/run_context.h"
#include "core/testing/scratch_directory.h"
#include "files/temp_area.h"
#include "jvm/matched_jvm.h"

namespace tw {
namespace {

using testing_support::ScratchDirectory;

void parse(TagFile& tags, const std::string& text) {
  MemoryReader stream{String(text)};
  tags.parse(stream, "test.jvm", 0, -1);
}

TEST(JvmFileTest, VariablesComeFromTheDescriptor) {
  struct {
    const char* home;
    const char* text;
    const char* expected;
  } cases[] = {
      {"C:\\JRE", "\"@JVM_HOME@\\@JVM_EXE@\"", "\"C:\\JRE\\bin\\java.exe\""},
      {"C:\\", "@JVM_HOME@\\@JVM_EXE@", "C:\\bin\\java.exe"},  // one backslash dropped
      {"C:\\\\", "@JVM_HOME@|", "C:\\|"},                      // only one
      {"C:\\JRE\\", "@JVM_HOME@/bin", "C:\\JRE/bin"},
      {"C:\\JRE", "@MISSING@|@EMPTY@|@TRAILING@", "||D:\\x\\"},  // other tags keep theirs
      {"C:\\JRE", "a@@b", "a@b"},
  };
  for (const auto& c : cases) {
    TagFile tags;
    parse(tags, "JVM_EXE: bin\\java.exe\nEMPTY: \"\"\nTRAILING: D:\\x\\\n");
    tags.setValue("JVM_HOME", c.home);
    JvmFile jvm(tags);
    EXPECT_EQ(jvm.expandVariables(c.text), c.expected) << c.home << " " << c.text;
    EXPECT_EQ(&jvm.descriptor(), &tags);
  }
  // The platform's own separator counts too.
  TagFile root;
  root.setValue("JVM_HOME", String(1, kPathSeparator));
  EXPECT_EQ(JvmFile(root).expandVariables("@JVM_HOME@/bin"), "/bin");
}

TEST(JvmFileTest, ATagThatHoldsItsOwnVariableFails) {
  TagFile tags;
  parse(tags, "A: x@A@y\nB: @C@\nC: [@B@]\n");
  JvmFile jvm(tags);
  for (const char* text : {"@A@", "@B@"}) {
    try {
      jvm.expandVariables(text);
      ADD_FAILURE() << text << ": no failure";
    } catch (const LauncherException& failure) {
      EXPECT_EQ(failure.message().str().rfind("Launch script error: The token @", 0), 0u);
      EXPECT_NE(failure.message().str().find("refers to itself"), std::string::npos);
    }
  }
}

TEST(JvmFileTest, SetJvmVariablesKeepsExistingTagsInPlace) {
  TagFile tags;
  parse(tags, "DESC: d\nJVM_HOME: old\nJVM_EXE: e\n");
  setJvmVariables(tags, "new home", "file.tmp", true);
  StringList names = tags.tagNames();
  ASSERT_EQ(names.count(), 5);
  const char* order[] = {"DESC", "JVM_HOME", "JVM_EXE", "JVM_FILE", "JVM_TEMP"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(names.at(i), order[i]);
  EXPECT_EQ(tags.value("JVM_HOME"), "new home");
  EXPECT_EQ(tags.value("JVM_FILE"), "file.tmp");
  EXPECT_EQ(tags.value("JVM_TEMP"), "1");
  setJvmVariables(tags, "h", "f", false);
  EXPECT_EQ(tags.value("JVM_TEMP"), "0");
}

class MatchedJvmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_.settings.tempDirOption = withTrailingSeparator(scratch_.path());
  }

  RunContext context_;
  ScratchDirectory scratch_;
};

TEST_F(MatchedJvmTest, WritesADescriptorCopyPerMatch) {
  TagFile tags;
  parse(tags, "DESC: d\nJVM_EXE: e\n");
  MatchedJvm first("C:\\one", tags);
  MatchedJvm second("C:\\two", tags);
  second.setTemporary(true);
  EXPECT_FALSE(first.temporary());
  const String firstFile = first.writeJvmFile(context_);
  const String secondFile = second.writeJvmFile(context_);
  ASSERT_NE(firstFile, secondFile);
  EXPECT_EQ(directoryOf(firstFile), scratch_.path());
  EXPECT_EQ(context_.removals.files.count(), 2);
  EXPECT_EQ(context_.removals.files.at(0), firstFile);

  struct {
    const String& file;
    const char* home;
    const char* temporary;
  } written[] = {{firstFile, "C:\\one", "0"}, {secondFile, "C:\\two", "1"}};
  for (const auto& w : written) {
    TagFile read(w.file);
    EXPECT_EQ(read.value("DESC"), "d");
    EXPECT_EQ(read.value("JVM_HOME"), w.home);
    EXPECT_EQ(read.value("JVM_FILE"), w.file);
    EXPECT_EQ(read.value("JVM_TEMP"), w.temporary);
  }
  EXPECT_EQ(tags.value("JVM_FILE"), secondFile);  // left set in the descriptor
}

TEST_F(MatchedJvmTest, RelocateCopiesTheHome) {
  scratch_.makeDir("home");
  scratch_.makeDir("home/bin");
  scratch_.makeFile("home/bin/java", "program");
  TagFile tags;
  MatchedJvm jvm(scratch_.at("home"), tags);
  jvm.relocate(scratch_.at("copy"));
  EXPECT_EQ(jvm.home(), scratch_.at("copy"));
  EXPECT_EQ(testing_support::readFile(scratch_.at("copy/bin/java")), "program");
  EXPECT_EQ(&jvm.descriptor(), &tags);
}

}  // namespace
}  // namespace tw
