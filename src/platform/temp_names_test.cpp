// The walk over temporary names, with a stand-in for the system's
// exclusive creation: which names are tried, in which order, and when the
// walk stops.
#include "platform/temp_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/paths.h"

namespace tw::sys {
namespace {

// The number a candidate name carries.
uint32_t numberOf(const String& candidate) {
  const std::string text = candidate.str();
  // The search runs from the end, so an "LRE" inside the directory part does not mislead it; the 3
  // skips the prefix itself.
  const size_t start = text.rfind("LRE") + 3;
  // The 4 drops ".TMP". For "LRE1F.TMP" behind "base" and a one-character separator, start is 8
  // and the size 14, which leaves two digits, "1F", read as 31.
  return static_cast<uint32_t>(
      std::stoul(text.substr(start, text.size() - 4 - start), nullptr, 16));
}

// Answers each candidate by its number: the listed errors for the numbers
// that have one, success for the others.
struct Answers {
  std::vector<std::pair<uint32_t, uint32_t>> errors;  // number, error
  // Used for each number without an entry in errors; a test sets another error here to make such
  // numbers fail.
  uint32_t otherwise = kErrorSuccess;
  std::vector<uint32_t> tried;

  Result operator()(const String& candidate) {
    const uint32_t number = numberOf(candidate);
    tried.push_back(number);
    for (const auto& [which, error] : errors) {
      if (which == number) return Result::failure(error, candidate);
    }
    // With the default kErrorSuccess this result must count as ok(), or the walk would not stop at
    // a free name.
    return Result::failure(otherwise, candidate);
  }
};

const String kDirectory = String("base") + String(1, kPathSeparator);

TEST(TempNamesTest, CandidatesCarryThePrefixAndTheNumberInHex) {
  // The directory without a separator gets one; the two below already end in one and must not get
  // a second.
  EXPECT_EQ(tempNameCandidate("base", "LRE", 0x1F), kDirectory + "LRE1F.TMP");
  EXPECT_EQ(tempNameCandidate(kDirectory, "LRE", 0xFFFF), kDirectory + "LREFFFF.TMP");
  EXPECT_EQ(tempNameCandidate(kDirectory, "LRE", 1), kDirectory + "LRE1.TMP");
}

TEST(TempNamesTest, WhatExistsIsPassedOverAndTheWalkStopsAtTheFirstMade) {
  const struct {
    const char* what;
    uint32_t next;
    std::vector<std::pair<uint32_t, uint32_t>> errors;
    std::vector<uint32_t> tried;
  } cases[] = {
      {"the first is free", 0x10, {}, {0x10}},
      {"a file and a folder in the way",
       0x10,
       {{0x10, kErrorFileExists}, {0x11, kErrorAlreadyExists}},
       {0x10, 0x11, 0x12}},
      {"past the last number comes the first",
       0xFFFF,
       {{0xFFFF, kErrorAlreadyExists}},
       {0xFFFF, 1}},
      {"no number is 0", 0, {{1, kErrorFileExists}}, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Answers answers{c.errors};
    uint32_t next = c.next;
    String name;
    // std::function copies what it is given, so without std::ref the numbers would be recorded in
    // a copy and answers.tried would stay empty here.
    ASSERT_TRUE(createTempName(kDirectory, "LRE", next, std::ref(answers), name).ok());
    EXPECT_EQ(answers.tried, c.tried);
    EXPECT_EQ(name, tempNameCandidate(kDirectory, "LRE", c.tried.back()));
    // After 0x12 was made, next is 0x13.
    EXPECT_EQ(next, c.tried.back() % kTempNameNumbers + 1);  // where the next call starts
  }
}

TEST(TempNamesTest, AnyOtherFailureEndsTheWalkAtOnce) {
  const struct {
    uint32_t error;
    uint32_t reported;
  } cases[] = {
      {kErrorAccessDenied, kErrorAccessDenied},
      {kErrorDiskFull, kErrorDiskFull},
      {kErrorInvalidName, kErrorInvalidName},
      // The directory is missing: GetTempFileNameA's answer.
      {kErrorPathNotFound, kErrorDirectory},
      {kErrorFileNotFound, kErrorDirectory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Number 7 exists and 8 meets the error under test, so the walk has already passed over one
    // name when it ends.
    Answers answers{{{7, kErrorFileExists}}, c.error};
    uint32_t next = 7;
    String name = "untouched";
    const Result made = createTempName(kDirectory, "LRE", next, std::ref(answers), name);
    EXPECT_EQ(made.code(), c.reported);
    EXPECT_EQ(answers.tried, (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(name, "untouched");
    // Passing over 7 does not move next, as only a made name does.
    EXPECT_EQ(next, 7u);
  }
}

TEST(TempNamesTest, WhenEveryNameIsTakenEachIsTriedOnceAndNoneHandedOut) {
  Answers answers{{}, kErrorAlreadyExists};
  // Starting in the middle forces the wrap: 0x8000 ... 0xFFFF gives 32768 numbers and 1 ... 0x7FFF
  // the other 32767.
  uint32_t next = 0x8000;
  String name;
  const Result made = createTempName(kDirectory, "LRE", next, std::ref(answers), name);
  // The answer is kErrorFileExists even though create reported kErrorAlreadyExists each time.
  EXPECT_EQ(made.code(), kErrorFileExists);
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(answers.tried.size(), kTempNameNumbers);
  const std::set<uint32_t> distinct(answers.tried.begin(), answers.tried.end());
  // As many distinct numbers as attempts means no repeats; with 1 the lowest and 0xFFFF the
  // highest, the whole range was covered and 0 never used.
  EXPECT_EQ(distinct.size(), kTempNameNumbers);
  EXPECT_EQ(*distinct.begin(), 1u);
  EXPECT_EQ(*distinct.rbegin(), kTempNameNumbers);
}

}  // namespace
}  // namespace tw::sys
