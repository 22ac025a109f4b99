/*
 * Checks the name rules on plain strings, with no archive involved. One test lists names that have
 * to pass, the other pairs names with the exact reason expected, so a reworded message in
 * member_names.cpp fails here as well.
 */
#include "runtime/member_names.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Most of these sit just beside a refused name: "CONFIG" and "nullx" only begin like devices,
// "COM" and "LPT" lack the digit, "COM10" has one too many.
TEST(MemberNamesTest, NamesInsideTheTargetPass) {
  for (const char* name : {"bin/java", "bin/", "lib/modules", "lib/security/java.security", "a.b/c",
                           "CONFIG", "conf/COM", "nullx/x.y", ".hidden", "LPT", "COM10"}) {
    EXPECT_EQ(unsafeMemberNameReason(name), nullptr) << name;
  }
}

// The rows with ".." also hold the order of the checks, since that part ends in a dot too and
// would otherwise get the other reason.
TEST(MemberNamesTest, NamesThatLeaveTheTargetOrMeanADeviceAreRefused) {
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"", "it is empty"},
      {"../x", "it names a folder above or beside its own"},
      {"bin/../../x", "it names a folder above or beside its own"},
      {"bin/..", "it names a folder above or beside its own"},
      {"./x", "it names a folder above or beside its own"},
      {"/etc/passwd", "it is an absolute name"},
      {"C:/Windows/x", "it holds a colon (a drive letter or a stream)"},
      {"x:stream", "it holds a colon (a drive letter or a stream)"},
      {"bin\\..\\x", "it holds a backslash"},
      {"bin//java", "it has an empty part"},
      {"bin/", nullptr},
      {"bin//", "it has an empty part"},
      {"CON", "a part of it is a device name"},
      {"lib/nul.txt", "a part of it is a device name"},
      {"com1/x", "a part of it is a device name"},
      {"Lpt9.log", "a part of it is a device name"},
      {"conout$", "a part of it is a device name"},
      {"lib.", "a part of it ends in a dot or a blank"},
      {"lib /x", "a part of it ends in a dot or a blank"},
      {"a\tb", "it holds a control character"},
      {"a?b", "it holds a character that Windows names may not"},
  };
  for (const auto& c : cases) {
    const char* reason = unsafeMemberNameReason(c.name);
    if (c.reason == nullptr) {
      EXPECT_EQ(reason, nullptr) << c.name;
    } else {
      // Ends the test here on null, before EXPECT_STREQ compares the text.
      ASSERT_NE(reason, nullptr) << c.name;
      EXPECT_STREQ(reason, c.reason) << c.name;
    }
  }
}

}  // namespace
}  // namespace tw
