/*
 * Checks showsLaunchErrorOutput case by case: exit value 1000 hides the text for kinds 0 and 2 but
 * not for 1 or -1, while exit value 0 or an empty text hides it for every kind.
 */
#include "shell/launcher_app.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(LaunchErrorOutputTest, ShownOnlyForFailuresTheLauncherDoesNotReport) {
  struct {
    int32_t exitValue;
    int32_t kind;
    const char* output;
    bool shown;
  } cases[] = {
      {1, 2, "trace", true},     {1000, 2, "trace", false}, {1000, 0, "trace", false},
      {1000, 1, "trace", true},  {1000, -1, "trace", true}, {0, 1, "trace", false},
      {-1, 0, "trace", true},    {1, 1, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(showsLaunchErrorOutput(c.exitValue, c.kind, c.output), c.shown)
        << "exit " << c.exitValue << " kind " << c.kind;
  }
}

}  // namespace
}  // namespace tw
