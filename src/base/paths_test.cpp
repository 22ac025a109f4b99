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

}  // namespace
}  // namespace tw
