/*
 * Checks joining and trimming of paths with the separator of the platform the test is built for,
 * so the same expectations hold on Windows and Linux.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(PathsTest, SeparatorIsAddedOnlyWhereMissing) {
  const String sep(1, kPathSeparator);
  EXPECT_EQ(joinPath("dir", "name"), "dir" + sep + "name");
  EXPECT_EQ(joinPath("dir" + sep, "name"), "dir" + sep + "name");
  EXPECT_EQ(joinPath("", "name"), "name");
  EXPECT_EQ(withTrailingSeparator(""), "");
  EXPECT_EQ(withTrailingSeparator(sep), sep);
}

TEST(PathsTest, TrailingSeparatorsGoButARootKeepsItsOwn) {
  // A std::string, unlike in the test above, because the table holds std::string fields that a
  // failure message can print.
  const std::string sep(1, kPathSeparator);
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"dir", "dir"},
      {"dir" + sep, "dir"},
      {"dir" + sep + sep + sep, "dir"},
      {"a" + sep + "b" + sep, "a" + sep + "b"},
      {sep, sep},
      {sep + sep, sep},
      {sep + "dir" + sep, sep + "dir"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withoutTrailingSeparators(String(c.path)).str(), c.expected) << c.path;
  }
}

}  // namespace
}  // namespace tw
