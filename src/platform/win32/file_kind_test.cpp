#include "platform/file_kind.h"

#include <gtest/gtest.h>

#include "platform/system.h"

namespace tw::sys {
namespace {

// Windows keeps no execute bits: every file counts as runnable, so that a
// Linux runtime packed here still runs there.
TEST(FileKindWin32Test, FilesAreRunnableFoldersAndMissingPathsAreTold) {
  String temp;
  ASSERT_TRUE(tempPath(temp).ok());
  String folder;
  ASSERT_TRUE(makeTempDirectory(temp, "tfk", folder).ok());
  const String file = folder + "\\data.bin";
  {
    File out;
    ASSERT_TRUE(out.createExclusively(file).ok());
    ASSERT_TRUE(out.write("abcdefg", 7).ok());
    ASSERT_TRUE(out.close().ok());
  }
  FileFacts facts;
  ASSERT_TRUE(fileFacts(file, facts).ok());
  EXPECT_EQ(facts.kind, FileKind::kFile);
  EXPECT_EQ(facts.size, 7u);
  EXPECT_TRUE(facts.executable);
  ASSERT_TRUE(fileFacts(folder, facts).ok());
  EXPECT_EQ(facts.kind, FileKind::kFolder);
  EXPECT_EQ(facts.size, 0u);
  EXPECT_EQ(fileFacts(folder + "\\missing", facts).code(), kErrorFileNotFound);
  EXPECT_TRUE(deleteFile(file).ok());
  EXPECT_TRUE(removeDirectory(folder).ok());
}

}  // namespace
}  // namespace tw::sys
