/*
 * Tests readManifest on small manifests written to a temporary file. The fixture writes the text,
 * remembers its path and works out the paths that relative names in it should become; the tests
 * then compare the fields read or the exact error message. Because beside() works from the
 * remembered path, manifest() has to run first. The file is removed after each test.
 */
#include "manifest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "command_line.h"
#include "core/testing/test_files.h"
#include "payload/file_layout.h"
#include "stub_resources.h"

namespace twpack {
namespace {

using tw::testing_support::tempPath;
using tw::testing_support::writeFile;

class ManifestTest : public testing::Test {
 protected:
  void TearDown() override { std::remove(path_.c_str()); }

  // Writes the manifest's text; returns its path.
  tw::String manifest(const std::string& text) {
    path_ = tempPath("app.tag");
    writeFile(path_, text);
    return tw::String(path_.c_str());
  }

  // The path of name beside the manifest.
  std::string beside(const std::string& name) const {
    // Keeps the directory with its last separator, so /tmp/app.tag and stub.exe give
    // /tmp/stub.exe. Without a separator, npos + 1 is 0 and the name stands alone.
    return path_.substr(0, path_.find_last_of("/\\") + 1) + name;
  }

  // Set by manifest(); TearDown removes the file at this path, the last one written.
  std::string path_;
};

// The three files cover a short type name, a long one and a number, a negative id, a given and a
// defaulted entry name, and a COMPRESSED value whose two numbers are parted by blanks and a tab.
// KIND 255 is the largest value accepted.
TEST_F(ManifestTest, ReadsTheStubTheKindAndEveryFile) {
  const tw::String path = manifest(
      "STUB:  stub.exe\n"
      "KIND:  255\n"
      "FILE_1:  instructions.txt\n"
      "TYPE_1:  instructions\n"
      "ID_1:  0\n"
      "FILE_2:  lib/app.jar\n"
      "TYPE_2:  ApplicationArchive\n"
      "ID_2:  -1\n"
      "NAME_2:  application.jar\n"
      "FILE_3:  /opt/java/setup.cab\n"
      "TYPE_3:  4\n"
      "ID_3:  7\n"
      "COMPRESSED_3:  12 \t 40960\n");
  const Manifest read = readManifest(path);
  EXPECT_EQ(read.stub.str(), beside("stub.exe"));
  EXPECT_TRUE(read.kindGiven);
  EXPECT_EQ(read.kind, 255);
  ASSERT_EQ(read.files.size(), 3u);

  const tw::PackedFile& instructions = read.files[0];
  EXPECT_EQ(instructions.path.str(), beside("instructions.txt"));
  EXPECT_EQ(instructions.type, tw::kInstructionsFile);
  EXPECT_EQ(instructions.id, 0);
  // There is no NAME_1, so the name is the last part of the file's path.
  EXPECT_EQ(instructions.name.str(), "instructions.txt");
  EXPECT_FALSE(instructions.compressed);

  const tw::PackedFile& archive = read.files[1];
  EXPECT_EQ(archive.path.str(), beside("lib/app.jar"));
  EXPECT_EQ(archive.type, tw::kApplicationArchive);
  EXPECT_EQ(archive.id, -1);
  EXPECT_EQ(archive.name.str(), "application.jar");

  const tw::PackedFile& installer = read.files[2];
  EXPECT_EQ(installer.path.str(), "/opt/java/setup.cab");  // absolute: kept
  EXPECT_EQ(installer.type, tw::kJvmInstaller);
  EXPECT_EQ(installer.name.str(), "setup.cab");
  EXPECT_TRUE(installer.compressed);
  EXPECT_EQ(installer.decompressedFileCount, 12u);
  EXPECT_EQ(installer.decompressedSize, 40960u);
}

TEST_F(ManifestTest, ReadsTheResourceTags) {
  const Manifest read =
      readManifest(manifest("ICON:  art/app.ico\n"
                            "APP_MANIFEST:  /etc/app.manifest\n"
                            "FILE_VERSION:  1.2\n"
                            "COMPANY:  Example Ltd\n"
                            "ORIGINAL_FILENAME:  hello.exe\n"));
  // Only the icon and the application manifest name files, so only they are resolved beside the
  // manifest. The other values stay as written: the version 1.2 is not filled up to four numbers.
  EXPECT_EQ(read.resources.values[kIconField]->str(), beside("art/app.ico"));
  EXPECT_EQ(read.resources.values[kAppManifestField]->str(), "/etc/app.manifest");
  EXPECT_EQ(read.resources.values[kFileVersionField]->str(), "1.2");
  EXPECT_EQ(read.resources.values[kCompanyField]->str(), "Example Ltd");
  EXPECT_EQ(read.resources.values[kOriginalFilenameField]->str(), "hello.exe");
  // A tag that is not in the manifest leaves its field unset, which differs from a field set to an
  // empty text.
  EXPECT_FALSE(read.resources.values[kProductVersionField]);
  EXPECT_TRUE(read.files.empty());
}

TEST_F(ManifestTest, WithoutStubOrKindTheCommandLineDecides) {
  const Manifest read = readManifest(manifest("FILE_1:  a.jar\nTYPE_1:  classpath\nID_1:  3\n"));
  // An empty stub and a false kindGiven tell the caller that the manifest made no choice. The
  // value of kind alone could not, since 0 is also a valid kind.
  EXPECT_TRUE(read.stub.empty());
  EXPECT_FALSE(read.kindGiven);
  ASSERT_EQ(read.files.size(), 1u);
  EXPECT_EQ(read.files[0].type, tw::kClasspathArchive);
}

TEST_F(ManifestTest, FaultsNameTheManifestAndTheTag) {
  // A complete entry, so that the line added to it in a case is the only fault.
  const std::string file = "FILE_1:  a.jar\nTYPE_1:  6\nID_1:  0\n";
  // KIND 256 is just above the range. FILE_0 is an unknown tag because numbers start at 1, while
  // FILE_3 is known but follows a gap. ID_2000000000 must be refused without making room for that
  // many files. The COMPANY text is built with its length, 26, because a plain literal would end
  // at the zero character inside it.
  const struct {
    std::string text;
    const char* message;  // after "<manifest>: "
  } cases[] = {
      {file + "KIND:  256\n", "KIND must be a number from 0 to 255: \"256\""},
      {file + "KIND:  -1\n", "KIND must be a number from 0 to 255: \"-1\""},
      {"FILE_1:  a.jar\nID_1:  0\n", "TYPE_1 is missing or not a file type: \"\""},
      {"FILE_1:  a.jar\nTYPE_1:  10\nID_1:  0\n", "TYPE_1 is missing or not a file type: \"10\""},
      {"FILE_1:  a.jar\nTYPE_1:  6\nID_1:  one\n", "ID_1 is missing or not a number: \"one\""},
      {"FILE_1:  a.jar\nTYPE_1:  6\n", "ID_1 is missing or not a number: \"\""},
      {file + "COMPRESSED_1:  12\n", "COMPRESSED_1 must be a file count and a size: \"12\""},
      {file + "COMPRESSED_1:  12 big\n",
       "COMPRESSED_1 must be a file count and a size: \"12 big\""},
      {file + "COMPRESSED_1:  -1 5\n", "COMPRESSED_1 must be a file count and a size: \"-1 5\""},
      {file + "FILE_3:  c.jar\n", "FILE_3 belongs to no file: FILE_2 is missing"},
      {file + "TYPE_2:  6\n", "TYPE_2 belongs to no file: FILE_2 is missing"},
      {file + "FILE_0:  z.jar\n", "unknown tag FILE_0"},
      {file + "ID_2000000000:  1\n", "ID_2000000000 belongs to no file: FILE_2 is missing"},
      {file + "FILES:  z.jar\n", "unknown tag FILES"},
      {file + "PRODUCT_VERSION:  2.0 beta\n",
       "PRODUCT_VERSION: \"2.0 beta\" is not a version number: give one to four numbers from 0 "
       "to 65535, separated by dots"},
      {file + std::string("COMPANY:  Acme\0 Evil Corp\n", 26),
       "COMPANY: the text holds the control character U+0000; tab is the only control character "
       "allowed"},
  };
  for (const auto& c : cases) {
    // Adds the manifest's text to a failure message, since the cases share the same checks.
    SCOPED_TRACE(c.text);
    const tw::String path = manifest(c.text);
    try {
      readManifest(path);
      // FAIL returns from the test, so the first case that raises no error also skips the
      // remaining ones.
      FAIL() << "no error";
    } catch (const CommandError& error) {
      EXPECT_EQ(error.exitValue(), kExitBadInput);
      EXPECT_EQ(error.message().str(), path.str() + ": " + c.message);
    }
  }
}

// Here the tag reader itself fails. Its message already names the file, so readManifest passes it
// on without putting the path in front, unlike the faults of single tags.
TEST_F(ManifestTest, AManifestThatCannotBeReadIsBadInput) {
  const tw::String missing(tempPath("missing.tag").c_str());
  // The second line has no colon, which the tag reader reports together with its line number.
  const tw::String broken = manifest("FILE_1:  a.jar\nTYPE_1\n");
  const struct {
    tw::String path;
    std::string message;
  } cases[] = {
      {missing, "Unable to load input file: " + missing.str()},
      {broken, "Syntax error in " + broken.str() +
                   " at line 2 ==> Missing colon at the end of the tag name."},
  };
  for (const auto& c : cases) {
    try {
      readManifest(c.path);
      FAIL() << "no error for " << c.path.str();
    } catch (const CommandError& error) {
      EXPECT_EQ(error.exitValue(), kExitBadInput);
      EXPECT_EQ(error.message().str(), c.message);
    }
  }
}

}  // namespace
}  // namespace twpack
