#include "platform/file_kind.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tw::sys {
namespace {

class FileKindPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tw-kind-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string at(const char* name) const { return directory_ + "/" + name; }

  std::string directory_;
};

// A link is one whatever it leads to; only the owner's execute bit counts.
TEST_F(FileKindPosixTest, TellsFilesFoldersLinksAndTheRestApart) {
  std::ofstream(at("plain")) << "12345";
  std::ofstream(at("tool")) << "#!";
  ASSERT_EQ(chmod(at("tool").c_str(), 0744), 0);
  std::ofstream(at("others")) << "x";
  ASSERT_EQ(chmod(at("others").c_str(), 0655), 0);
  ASSERT_EQ(mkdir(at("folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink("plain", at("to-file").c_str()), 0);
  ASSERT_EQ(symlink("folder", at("to-folder").c_str()), 0);
  ASSERT_EQ(symlink("missing", at("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
  const struct {
    const char* name;
    FileKind kind;
    uint64_t size;
    bool executable;
  } cases[] = {
      {"plain", FileKind::kFile, 5, false},    {"tool", FileKind::kFile, 2, true},
      {"others", FileKind::kFile, 1, false},   {"folder", FileKind::kFolder, 0, false},
      {"to-file", FileKind::kLink, 0, false},  {"to-folder", FileKind::kLink, 0, false},
      {"dangling", FileKind::kLink, 0, false}, {"fifo", FileKind::kOther, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileFacts facts;
    ASSERT_TRUE(fileFacts(String(at(c.name)), facts).ok());
    EXPECT_EQ(facts.kind, c.kind);
    EXPECT_EQ(facts.size, c.size);
    EXPECT_EQ(facts.executable, c.executable);
  }
  FileFacts facts;
  const Result missing = fileFacts(String(at("nothing")), facts);
  EXPECT_EQ(missing.code(), kErrorFileNotFound);
  EXPECT_EQ(fileFacts(String(at("plain/below")), facts).code(), kErrorPathNotFound);
}

}  // namespace
}  // namespace tw::sys
