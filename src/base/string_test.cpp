/*
 * Pins down the edge cases of String: what searches answer at and beyond the end, how comparison
 * orders bytes, which positions throw, and that failed calls change nothing. The searches share
 * one table run as a parameterized test, one case per row; the other groups call the methods
 * directly. Several expectations concern the position equal to the length, which is valid for
 * ranges but not for at() or writable access.
 */
#include "base/string.h"

#include <gtest/gtest.h>

#include <vector>

namespace tw {
namespace {

constexpr uint32_t npos = String::npos;

// One row of the table: the search is run on text and must answer expected. The name only serves
// the failure message.
struct SearchCase {
  const char* name;
  const char* text;
  // A plain function pointer is enough, as the lambdas in the table capture nothing.
  uint32_t (*search)(const String&);
  uint32_t expected;
};

// A forward search for "" succeeds at the length (3 in "abc") but not beyond it. In a backward
// search, from limits where a match may start, not where it ends: "bc" from 3 in "abcabc" skips
// the match at 4 and gives 1, and a from of 99 simply means the whole text. With a count only that
// many bytes are sought, so "cax" with 2 finds "ca". The last row shows that a zero byte does not
// end the text.
const SearchCase kSearches[] = {
    {"find empty at end", "abc", [](const String& s) { return s.find("", 3); }, 3},
    {"find empty past end", "abc", [](const String& s) { return s.find("", 4); }, npos},
    {"find byte at end", "abc", [](const String& s) { return s.find('c', 3); }, npos},
    {"find text", "abcabc", [](const String& s) { return s.find("bc", 2); }, 4},
    {"find String", "abcabc", [](const String& s) { return s.find(String("ca")); }, 2},
    {"find range", "abcabc", [](const String& s) { return s.find("cax", 0, 2); }, 2},
    {"rfind empty", "abc", [](const String& s) { return s.rfind(""); }, 3},
    {"rfind empty from 1", "abc", [](const String& s) { return s.rfind("", 1); }, 1},
    {"rfind text", "abcabc", [](const String& s) { return s.rfind("bc"); }, 4},
    {"rfind start lowered", "abcabc", [](const String& s) { return s.rfind("abc", 5); }, 3},
    {"rfind before from", "abcabc", [](const String& s) { return s.rfind("bc", 3); }, 1},
    {"rfind byte", "a/b/c", [](const String& s) { return s.rfind('/'); }, 3},
    {"rfind in empty", "", [](const String& s) { return s.rfind('a'); }, npos},
    {"findLastNotOf all blanks", "   ", [](const String& s) { return s.findLastNotOf(" \t"); }, npos},
    {"findFirstNotOf empty set", "ab", [](const String& s) { return s.findFirstNotOf(""); }, 0},
    {"findFirstOf empty set", "ab", [](const String& s) { return s.findFirstOf(""); }, npos},
    {"findLastOf empty set", "ab", [](const String& s) { return s.findLastOf(""); }, npos},
    {"findFirstOf", "a/b\\c", [](const String& s) { return s.findFirstOf("\\/"); }, 1},
    {"findLastOf", "a/b\\c", [](const String& s) { return s.findLastOf("\\/"); }, 3},
    {"findLastOf from", "a/b\\c", [](const String& s) { return s.findLastOf("\\/", 2); }, 1},
    {"findFirstNotOf", "  x ", [](const String& s) { return s.findFirstNotOf(" "); }, 2},
    {"findLastNotOf", "  x  ", [](const String& s) { return s.findLastNotOf(" "); }, 2},
    {"forward past end", "abc", [](const String& s) { return s.findFirstOf("abc", 3); }, npos},
    {"forward not-of past end", "abc", [](const String& s) { return s.findFirstNotOf("", 3); }, npos},
    {"backward from beyond", "abc", [](const String& s) { return s.findLastOf("a", 99); }, 0},
    {"zero byte inside", "a", [](const String& s) { return (s + String("\0b", 2)).find('b'); }, 2},
};

class StringSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(StringSearchTest, FindsExpectedPosition) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(c.search(String(c.text)), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, StringSearchTest, testing::ValuesIn(kSearches));

// The byte 0xE9 is 233 unsigned and so sorts after 'z' (122); as a signed char it would be
// negative and sort before it. Both overloads must agree on each pair.
TEST(StringTest, CompareOrdersBytesAsUnsigned) {
  struct {
    String left;
    const char* right;
    int expected;
  } cases[] = {
      {"ab", "abc", -1}, {"b", "abc", 1}, {"a", "A", 1}, {"\xE9", "z", 1},
      {"abc", "abc", 0}, {"", "", 0},     {"", "a", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.left.compare(c.right), c.expected) << c.left.cStr() << " vs " << c.right;
    EXPECT_EQ(c.left.compare(String(c.right)), c.expected) << c.left.cStr();
  }
}

TEST(StringTest, CompareRanges) {
  String text("xxabcxx");
  EXPECT_EQ(text.compare(2, 3, String("abc")), 0);
  EXPECT_EQ(text.compare(2, 3, String("zabcz"), 1, 3), 0);
  // The npos count is cut to the 5 bytes left after position 2, which are then compared with 5
  // bytes of the literal.
  EXPECT_EQ(text.compare(2, npos, "abcxx", 5), 0);
  // Position 7 is the length, so the range is empty and equals ""; position 8 on the next line
  // throws.
  EXPECT_EQ(text.compare(7, 1, String("")), 0);
  EXPECT_THROW(text.compare(8, 1, String("a")), RangeException);
  // Here the second string's position is the bad one: 2 in a text of length 1.
  EXPECT_THROW(text.compare(0, 1, String("a"), 2, 1), RangeException);
}

TEST(StringTest, SubstrAndEraseAtTheEnd) {
  String text("abc");
  EXPECT_TRUE(text.substr(3).empty());
  EXPECT_THROW(text.substr(4), RangeException);
  EXPECT_EQ(text.substr(1, 99), "bc");
  String erased("abcdef");
  erased.erase(2);
  EXPECT_EQ(erased, "ab");
  // After the first erase the length is 2, so 3 is out of range although it was valid in "abcdef".
  EXPECT_THROW(erased.erase(3), RangeException);
  EXPECT_EQ(String("abcdef").erase(1, 2), "adef");
}

TEST(StringTest, PositionArgumentsBeyondLengthThrow) {
  String text("abc");
  String other("xyz");
  // Position 4 lies beyond the three bytes, while 3 is allowed and gives an empty string.
  EXPECT_THROW(String(text, 4), RangeException);
  EXPECT_NO_THROW(String(text, 3));
  EXPECT_THROW(text.insert(4, "q"), RangeException);
  EXPECT_THROW(text.replace(4, 1, other), RangeException);
  // The first position is fine and the one in other is not, so both have to be checked before text
  // changes.
  EXPECT_THROW(text.replace(0, 1, other, 4, 1), RangeException);
  EXPECT_THROW(text.assign(other, 4, 1), RangeException);
  EXPECT_THROW(text.append(other, 4, 1), RangeException);
  EXPECT_THROW(text.at(3), RangeException);
  EXPECT_EQ(text, "abc");  // nothing changed by the failed calls
}

TEST(StringTest, IndexedReadingGivesTerminatingZero) {
  const String text("ab");
  EXPECT_EQ(text[1], 'b');
  EXPECT_EQ(text[2], '\0');
  EXPECT_EQ(text.at(0), 'a');
  String writable("ab");
  writable[0] = 'x';
  EXPECT_EQ(writable, "xb");
  // Writing at the length throws, unlike reading it from a const String, so the terminating zero
  // cannot be overwritten.
  EXPECT_THROW(writable[2] = 'y', RangeException);
}

TEST(StringTest, ModifiersWithAllArgumentForms) {
  String text;
  // From "wide world" only the part from position 5 on is appended, that is "world".
  text.assign("hello").append(' ').append(String("wide world"), 5, npos);
  EXPECT_EQ(text, "hello world");
  // The count of 4 leaves out the blank at the end of "say: ".
  text.insert(5, ",").insert(0, "say: ", 4);
  EXPECT_EQ(text, "say:hello, world");
  text.replace(0, 4, String("I say "));
  EXPECT_EQ(text, "I say hello, world");
  // Replaces the 5 bytes of "hello" at position 6 with 3 bytes from position 1 of "<bye>", that is
  // "bye".
  text.replace(6, 5, String("<bye>"), 1, 3);
  EXPECT_EQ(text, "I say bye, world");
  EXPECT_EQ(String(3, 'z'), "zzz");
  EXPECT_EQ(String("abcdef", 3), "abc");
  EXPECT_EQ(String("abcdef").append(2, '!'), "abcdef!!");
  String self("ab");
  // Inserting a string into itself must use its old content: "a" + "ab" + "b".
  self.insert(1, self);
  EXPECT_EQ(self, "aabb");
}

TEST(StringTest, LengthLimitIsCheckedBeforeChanging) {
  String text("abc");
  // npos lies just above maxLength, so the constructor refuses before it would allocate anything.
  EXPECT_THROW(String(npos, 'a'), LengthException);
  EXPECT_THROW(text.append(String::maxLength, 'x'), LengthException);
  EXPECT_EQ(text, "abc");
}

TEST(StringTest, CStrIsNeverNull) {
  String empty;
  ASSERT_NE(empty.cStr(), nullptr);
  EXPECT_STREQ(empty.cStr(), "");
  EXPECT_STREQ(String(static_cast<const char*>(nullptr)).cStr(), "");
}

TEST(StringTest, CopiesAreIndependent) {
  String original("base");
  // Changes to single copies, by append and by index, must reach neither the original nor the
  // neighbours.
  std::vector<String> copies(300, original);
  copies[0].append("-changed");
  copies[299][0] = 'B';
  EXPECT_EQ(original, "base");
  EXPECT_EQ(copies[0], "base-changed");
  EXPECT_EQ(copies[1], "base");
  EXPECT_EQ(copies[299], "Base");
}

}  // namespace
}  // namespace tw
