/*
 * Runs splitCommandLine9x on a table of command lines, one parameterized test for each row, and
 * compares the whole list of words, so that an argument dropped, joined or split in the wrong
 * place fails. A separate test covers the index bounds of ArgumentList::argument on the test
 * program's own command line.
 */
#include "shell/argument_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace tw {
namespace {

std::vector<std::string> split(const char* line) {
  StringList arguments = splitCommandLine9x(line);
  std::vector<std::string> out;
  for (int32_t i = 0; i < arguments.count(); ++i) out.push_back(arguments.at(i).cStr());
  return out;
}

using Words = std::vector<std::string>;

// Where a quote stands decides how it groups: a"b c"d is one argument, because a section opened
// inside a word joins it, while "e f"g is two, because an argument that starts with a quote ends
// at the closing one.
struct SplitCase {
  const char* line;
  Words expected;
};

// The program name comes first in every line, so that the escape rules of
// later arguments apply.
const SplitCase kSplits[] = {
    {"prog a\"b c\"d", {"prog", "ab cd"}},
    {"prog \"e f\"g", {"prog", "e f", "g"}},
    {"prog \\\"x", {"prog", "\"x"}},
    {"prog \"a\\\"b\"", {"prog", "a\"b"}},
    {"prog a\\\"b\" c\"", {"prog", "a\"b c"}},
    {"prog \"\"", {"prog"}},
    {"prog \"\" x", {"prog", "x"}},
    {"prog  \t a \r\n b ", {"prog", "a", "b"}},
    {"prog a\\b", {"prog", "a\\b"}},
    {"prog a\\", {"prog", "a"}},
    {"prog \"open to the end", {"prog", "open to the end"}},
    {"prog x\"open section", {"prog", "xopen section"}},
    {"C:\\dir\\prog.exe -tw:version", {"C:\\dir\\prog.exe", "-tw:version"}},
    {"\"C:\\my dir\\prog.exe\" a", {"C:\\my dir\\prog.exe", "a"}},
    {"C:\\dir\\ next", {"C:\\dir\\", "next"}},
    {"\"\" prog a\\\"", {"prog", "a\""}},
    {"", {}},
    {"   \t ", {}},
};

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsByTheLaunchersOwnRules) {
  EXPECT_EQ(split(GetParam().line), GetParam().expected) << "line: " << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Table, SplitCommandLineTest, testing::ValuesIn(kSplits));

TEST(ArgumentListTest, ArgumentOutsideTheListIsNull) {
  ArgumentList arguments;
  ASSERT_TRUE(arguments.parseCommandLine(RunSettings()));
  ASSERT_GE(arguments.count(), 1);  // the test program's own name
  EXPECT_NE(arguments.argument(0), nullptr);
  // The nearest index on either side of the valid range.
  EXPECT_EQ(arguments.argument(-1), nullptr);
  EXPECT_EQ(arguments.argument(arguments.count()), nullptr);
}

}  // namespace
}  // namespace tw
