#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <string>

namespace tw::sys {
namespace {

TEST(InstanceNameTest, ANameIsShortAndHoldsNoBackslashOrControlCharacter) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"tarrowind-demo", true},
      {"My App 2.0 / beta", true},
      {std::string(200, 'n'), true},
      {std::string(201, 'n'), false},
      {"", false},
      {"Local\\demo", false},
      {"tab\tname", false},
      {"line\nbreak", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isValidInstanceName(String(c.name.c_str())), c.valid) << c.name;
  }
}

}  // namespace
}  // namespace tw::sys
