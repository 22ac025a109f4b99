/*
 * Checks that a matched JVM writes its descriptor to a temporary file of its own and that
 * relocating it moves its home to a copy of the tree. The fixture directs temporary files into a
 * scratch directory, and the tests read the written files back as descriptors.
 */
#include "jvm/matched_jvm.h"

#include <gtest/gtest.h>

#include <string>

#include "core/run_context.h"
#include "core/testing/scratch_directory.h"
#include "files/temp_area.h"
#include "jvm/testing/descriptor_text.h"

namespace tw {
namespace {

using testing_support::parseDescriptor;
using testing_support::ScratchDirectory;

class MatchedJvmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without this setting the files would not land in the scratch directory, where the first test
    // looks for them.
    context_.settings.tempDirOption = withTrailingSeparator(scratch_.path());
  }

  RunContext context_;
  ScratchDirectory scratch_;
};

// Both matches share one descriptor, and each write overwrites the home, path and flag tags in it.
// The first file still reads C:\one and 0, since it was written before the second match changed
// them.
TEST_F(MatchedJvmTest, WritesADescriptorCopyPerMatch) {
  TagFile tags;
  parseDescriptor(tags, "DESC: d\nJVM_EXE: e\n");
  MatchedJvm first("C:\\one", tags);
  MatchedJvm second("C:\\two", tags);
  second.setTemporary(true);
  EXPECT_FALSE(first.temporary());
  const String firstFile = first.writeJvmFile(context_);
  const String secondFile = second.writeJvmFile(context_);
  ASSERT_NE(firstFile, secondFile);
  EXPECT_EQ(directoryOf(firstFile), scratch_.path());
  // Each written file is registered for the end-of-run removal, in the order of writing.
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

// The nested bin/java shows that the whole tree is copied, not just the top directory. home() must
// name the copy afterwards, because writeJvmFile takes JVM_HOME from it.
TEST_F(MatchedJvmTest, RelocateCopiesTheHome) {
  scratch_.makeDir("home");
  scratch_.makeDir("home/bin");
  scratch_.makeFile("home/bin/java", "program");
  TagFile tags;
  parseDescriptor(tags, "DESC: d\n");
  MatchedJvm jvm(scratch_.at("home"), tags);
  jvm.relocate(scratch_.at("copy"));
  EXPECT_EQ(jvm.home(), scratch_.at("copy"));
  EXPECT_EQ(testing_support::readFile(scratch_.at("copy/bin/java")), "program");
  // The matched-JVM file written afterwards names the copy, with the
  // descriptor's own tags.
  TagFile written(jvm.writeJvmFile(context_));
  EXPECT_EQ(written.value("JVM_HOME"), scratch_.at("copy"));
  EXPECT_EQ(written.value("DESC"), "d");
}

}  // namespace
}  // namespace tw
