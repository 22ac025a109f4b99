#include "distinct_names.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace twpack {
namespace {

tw::PackedFile file(const char* name, int32_t id) {
  tw::PackedFile packed;
  packed.path = tw::String("src/") + name;
  packed.name = name;
  packed.id = id;
  return packed;
}

struct Expected {
  std::vector<std::pair<size_t, size_t>> sharedIds;  // file, first with its id
  bool clash;
  size_t clashing;
  size_t taken;
};

void expectCheck(const std::vector<tw::PackedFile>& files, const Expected& expected) {
  const NameCheck check = checkNamesAndIds(files);
  std::vector<std::pair<size_t, size_t>> shared;
  for (const SharedId& id : check.sharedIds) shared.emplace_back(id.file, id.first);
  EXPECT_EQ(shared, expected.sharedIds);
  EXPECT_EQ(check.clash, expected.clash);
  if (check.clash && expected.clash) {
    EXPECT_EQ(check.clashing, expected.clashing);
    EXPECT_EQ(check.taken, expected.taken);
  }
}

TEST(DistinctNamesTest, FindsTheFirstNameTakenWithLetterCaseIgnored) {
  struct Case {
    const char* what;
    std::vector<tw::PackedFile> files;
    Expected expected;
  } cases[] = {
      {"distinct", {file("a.jar", 0), file("b.jar", 1), file("ab.jar", 2)}, {{}, false, 0, 0}},
      {"only the case differs", {file("lib.jar", 0), file("LIB.jar", 1)}, {{}, true, 1, 0}},
      {"mixed case on both sides",
       {file("x", 0), file("Lib.Jar", 1), file("y", 2), file("lIB.jAR", 3)},
       {{}, true, 3, 1}},
      // Only ASCII letters fold: neighbours of A-Z and a-z stay apart.
      {"no letters",
       {file("@.jar", 0), file("`.jar", 1), file("[.jar", 2), file("{.jar", 3)},
       {{}, false, 0, 0}},
      {"the first clash ends it",
       {file("a", 0), file("b", 1), file("B", 2), file("A", 3)},
       {{}, true, 2, 1}},
      {"empty names", {file("", 0), file("", 1)}, {{}, true, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectCheck(c.files, c.expected);
  }
}

TEST(DistinctNamesTest, ReportsASharedIdAgainstTheFileThatLookupsFind) {
  struct Case {
    const char* what;
    std::vector<tw::PackedFile> files;
    Expected expected;
  } cases[] = {
      {"two", {file("a", 7), file("b", 7)}, {{{1, 0}}, false, 0, 0}},
      {"three share one id",
       {file("a", 7), file("b", 7), file("c", 7)},
       {{{1, 0}, {2, 0}}, false, 0, 0}},
      {"two pairs",
       {file("a", 1), file("b", 2), file("c", 2), file("d", 1)},
       {{{2, 1}, {3, 0}}, false, 0, 0}},
      // The files before the clash are reported; the clashing file's id
      // only when it is shared with a file before the one it clashes with.
      {"then a clash", {file("a", 5), file("b", 5), file("A", 6)}, {{{1, 0}}, true, 2, 0}},
      {"id and name of the same file", {file("a", 5), file("A", 5)}, {{}, true, 1, 0}},
      {"id of an earlier file", {file("x", 5), file("a", 6), file("A", 5)}, {{{2, 0}}, true, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectCheck(c.files, c.expected);
  }
}

// A payload of tens of thousands of entries takes one pass: the check of
// 60,000 names (every pair compared would be 1.8 billion comparisons, some
// minutes) takes milliseconds, and finds a clash between the first and the
// last. The time allowed is far above a pass's, even on a loaded machine.
TEST(DistinctNamesTest, ScalesToTensOfThousandsOfFiles) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<tw::PackedFile> files;
  const int32_t count = 60000;
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = "lib" + std::to_string(i) + ".jar";
    files.push_back(file(name.c_str(), i));
  }
  EXPECT_FALSE(checkNamesAndIds(files).clash);
  files.push_back(file("LIB0.JAR", count));
  const NameCheck check = checkNamesAndIds(files);
  EXPECT_TRUE(check.clash);
  EXPECT_EQ(check.clashing, static_cast<size_t>(count));
  EXPECT_EQ(check.taken, 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace twpack
