/*
 * Checks that writing a matched-JVM file changes the descriptor in memory and the file on disk
 * alike, by reading the file back and comparing both.
 */
#include "jvm/matched_jvm_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/testing/scratch_directory.h"
#include "jvm/testing/descriptor_text.h"

namespace tw {
namespace {

using testing_support::parseDescriptor;
using testing_support::ScratchDirectory;

TEST(MatchedJvmFileTest, KeepsExistingTagsInPlaceInTheDescriptorAndTheFile) {
  ScratchDirectory scratch;
  const String path = scratch.at("matched.jvm");
  TagFile tags;
  parseDescriptor(tags, "DESC: d\nJVM_HOME: old\nJVM_EXE: e\n");
  writeMatchedJvmFile(tags, "new home", path, true);
  TagFile written(path);
  // JVM_HOME was already in the text and keeps its second place; JVM_FILE and JVM_TEMP are new and
  // follow JVM_EXE in the order they are set.
  const char* order[] = {"DESC", "JVM_HOME", "JVM_EXE", "JVM_FILE", "JVM_TEMP"};
  for (const TagFile* file : {&tags, &written}) {
    StringList names = file->tagNames();
    ASSERT_EQ(names.count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(names.at(i), order[i]);
    EXPECT_EQ(file->value("DESC"), "d");
    EXPECT_EQ(file->value("JVM_HOME"), "new home");
    EXPECT_EQ(file->value("JVM_FILE"), path);
    EXPECT_EQ(file->value("JVM_TEMP"), "1");
  }
  // Writing to the same path again replaces the earlier content, and the flag goes from 1 to 0.
  writeMatchedJvmFile(tags, "h", path, false);
  EXPECT_EQ(tags.value("JVM_TEMP"), "0");
  EXPECT_EQ(TagFile(path).value("JVM_TEMP"), "0");
  EXPECT_EQ(TagFile(path).value("JVM_HOME"), "h");
}

}  // namespace
}  // namespace tw
