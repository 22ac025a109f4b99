/*
 * Tests ownership and bad indexes of the lists, the splitting of text, and the number parsing and
 * formatting from base/numbers.h. Deletions are made visible by elements that count their own
 * destruction, and the text functions are driven by tables of input and expected result.
 */
#include "base/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/numbers.h"

namespace tw {
namespace {

// Counts the destructions of its elements, to show that the list owns them.
struct Tracked {
  // The counter belongs to the test and must outlive the elements, since each destructor writes to
  // it.
  explicit Tracked(int* deaths) : deaths(deaths) {}
  ~Tracked() { ++*deaths; }
  int* deaths;
};

TEST(OwningListTest, KeepsOrderAndEmptiesOnClear) {
  StringList list;
  for (int i = 0; i < 31; ++i) list.append(String(std::to_string(i)));
  EXPECT_EQ(list.count(), 31);
  EXPECT_EQ(list.at(30), "30");
  list.clear();
  EXPECT_EQ(list.count(), 0);
}

TEST(OwningListTest, BadIndexesAnswerNullOrDoNothing) {
  StringList list;
  // On an empty list last() asks for index -1, which at() answers with emptyString.
  EXPECT_EQ(list.last(), "");
  list.append(String("a"));
  list.append(String("b"));
  EXPECT_EQ(list.get(2), nullptr);
  EXPECT_EQ(list.get(-1), nullptr);
  // Comparing addresses shows that the shared object itself comes back, not merely some empty
  // string.
  EXPECT_EQ(&list.at(-1), &emptyString);
  EXPECT_EQ(&list.at(2), &emptyString);
  list.removeAt(2);
  list.removeAt(-1);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.last(), "b");
}

TEST(OwningListTest, RemovingAndDestroyingDeleteElements) {
  int deaths = 0;
  {
    // The inner scope ends the list's life before the final count: one element dies in removeAt,
    // the other two with the list.
    OwningList<Tracked> list;
    for (int i = 0; i < 3; ++i) list.append(std::make_unique<Tracked>(&deaths));
    Tracked* third = list.get(2);
    list.removeAt(0);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.get(1), third);  // the following elements moved down
  }
  EXPECT_EQ(deaths, 3);
}

// The number of pieces is one more than the number of separators, so even "" gives one piece and
// ";" gives two.
TEST(SplitAtTest, EveryPieceBetweenSeparatorsIncludingEmptyOnes) {
  const struct {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a;b", {"a", "b"}},
      {"a;;b", {"a", "", "b"}},
      {";a;", {"", "a", ""}},
      {";", {"", ""}},
  };
  for (const auto& c : cases) {
    const StringList pieces = splitAt(c.text, ';');
    std::vector<std::string> texts;
    for (int32_t i = 0; i < pieces.count(); ++i) texts.push_back(pieces.at(i).str());
    EXPECT_EQ(texts, c.pieces) << c.text;
  }
}

// Leading blanks are skipped and reading stops at the first byte that is not a digit, so "  42abc"
// gives 42. A sign must be followed directly by a digit, and a number out of range is held at the
// nearest limit of its type.
TEST(NumberParsingTest, ScansLikeDecimalFormats) {
  struct {
    const char* text;
    bool read;
    int32_t value;
  } longs[] = {
      {"  42abc", true, 42},
      {"x", false, 0},
      {"", false, 0},
      {"-17", true, -17},
      {"+5", true, 5},
      {"\t\n 9", true, 9},
      {"- 3", false, 0},
      {"99999999999", true, 2147483647},
      {"-99999999999", true, -2147483647 - 1},
  };
  for (const auto& c : longs) {
    int32_t value = 0;
    EXPECT_EQ(parseLong(c.text, value), c.read) << c.text;
    // The value is compared only after a successful read; what a failed one leaves in it is not
    // laid down here.
    if (c.read) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  int16_t shortValue = 0;
  EXPECT_TRUE(parseShort("-7", shortValue));
  EXPECT_EQ(shortValue, -7);
  EXPECT_TRUE(parseShort("70000", shortValue));
  EXPECT_EQ(shortValue, 32767);
  EXPECT_FALSE(parseShort("abc", shortValue));
}

// The width is a minimum filled with zeros, never a cut: 0x1F at width 8 gives "0000001f", while
// 0x12345 at width 3 keeps its five digits. Zero still prints one digit at width 0.
TEST(NumberFormattingTest, HexadecimalAsThePrintfFormats) {
  const struct {
    uint32_t number;
    uint32_t width;
    HexLetters letters;
    const char* text;
  } cases[] = {
      {0, 1, HexLetters::kUpper, "0"},
      {0, 0, HexLetters::kUpper, "0"},
      {0xABCDEF, 1, HexLetters::kUpper, "ABCDEF"},
      {0xFFFF, 1, HexLetters::kUpper, "FFFF"},
      {0xFFFFFFFFu, 1, HexLetters::kLower, "ffffffff"},
      {0x1F, 8, HexLetters::kLower, "0000001f"},
      {0, 8, HexLetters::kLower, "00000000"},
      {0x80000000u, 8, HexLetters::kLower, "80000000"},
      {0x12345, 3, HexLetters::kUpper, "12345"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexadecimal(c.number, c.width, c.letters).str(), c.text) << c.text;
  }
}

}  // namespace
}  // namespace tw
