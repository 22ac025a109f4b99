// What the launcher makes in the temporary area is the user's alone: the
// modes of temporary directories, temporary files, private files and
// programs made runnable, under umasks that would widen or cut them.
#include "platform/posix/owner_only.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "base/paths.h"
#include "platform/system.h"

namespace tw::sys {
namespace {

class OwnerOnlyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tw-modes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string directory_;
};

mode_t modeOf(const String& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.cStr(), &status), 0) << path.str();
  return status.st_mode & 07777;
}

TEST_F(OwnerOnlyTest, ModesAreExactWhateverTheUmask) {
  const String base(directory_);
  const struct {
    const char* what;
    std::function<Result(String&)> make;
    mode_t mode;
  } cases[] = {
      {"temporary directory", [&](String& made) { return makeTempDirectory(base, "LRE", made); },
       0700},
      {"temporary file", [&](String& made) { return tempFileName(base, "LRE", made); }, 0600},
      {"private file",
       [&](String& made) {
         static int count = 0;
         made = joinPath(base, String("private" + std::to_string(++count)));
         File file;
         return file.createPrivately(made);
       },
       0600},
      {"private file made runnable",
       [&](String& made) {
         static int count = 0;
         made = joinPath(base, String("program" + std::to_string(++count)));
         File file;
         const Result created = file.createPrivately(made);
         (void)file.close();
         return created.ok() ? markExecutable(made) : created;
       },
       0700},
  };
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0777}}) {
    const mode_t saved = umask(mask);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " under umask " + std::to_string(mask));
      String made;
      const Result result = c.make(made);
      ASSERT_TRUE(result.ok()) << result.code();
      EXPECT_EQ(modeOf(made), c.mode);
      EXPECT_EQ(umask(mask), mask) << "the umask was not given back";
    }
    umask(saved);
  }
}

// An ordinary exclusive creation keeps following the umask: the packer's
// output and the user's files are not made private.
TEST_F(OwnerOnlyTest, OrdinaryCreationFollowsTheUmask) {
  const mode_t saved = umask(027);
  File file;
  const String path = joinPath(String(directory_), "ordinary");
  ASSERT_TRUE(file.createExclusively(path).ok());
  umask(saved);
  EXPECT_EQ(modeOf(path), 0640);
}

}  // namespace
}  // namespace tw::sys
