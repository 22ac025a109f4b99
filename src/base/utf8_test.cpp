/*
 * Runs tables of sample texts through the UTF-8 and UTF-16 conversions and the validity check.
 * Valid texts are converted both ways and must come back unchanged, while damaged ones are tested
 * in one direction, since U+FFFD does not tell what it replaced. Each row carries a name that is
 * printed when it fails.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

TEST(Utf8Test, TextsRoundTripThroughUtf16) {
  const struct {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"ASCII", "C:\\Temp\\app.exe", u"C:\\Temp\\app.exe"},
      {"Latin-1", "K\xC3\xA4se", u"K\u00E4se"},
      {"Cyrillic", "\xD0\x96\xD1\x83\xD0\xBA", u"\u0416\u0443\u043A"},
      {"Greek", "\xCE\xB1\xCE\xB2", u"\u03B1\u03B2"},
      {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
      {"outside the BMP", "a\xF0\x9F\x98\x80z", u"a\U0001F600z"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"empty", "", u""},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(isValidUtf8(c.utf8)) << c.name;
    EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16) << c.name;
    bool lossless = true;
    EXPECT_EQ(utf8FromUtf16(c.utf16, &lossless), c.utf8) << c.name;
    EXPECT_TRUE(lossless) << c.name;
  }
}

// The conversion goes on one byte after a bad one, so a refused sequence of three bytes gives
// three replacements: ED A0 80 fails at ED, and then A0 and 80 fail as continuation bytes without
// a lead.
TEST(Utf8Test, InvalidUtf8GivesOneReplacementPerBadByte) {
  const struct {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"code page 1252", "K\xE4se", u"K\uFFFDse"},
      {"cut short", "ab\xD0", u"ab\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(isValidUtf8(c.utf8)) << c.name;
    EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16) << c.name;
  }
}

TEST(Utf8Test, UnpairedSurrogatesBecomeReplacementsAndAreReported) {
  // The "lone high" result is split before its b because a hex escape takes in every hex digit
  // after it, so \xBDb would be one number.
  const struct {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {"lone high", std::u16string(u"a") + char16_t(0xD83D) + u"b",
       "a\xEF\xBF\xBD"
       "b"},
      {"lone low", std::u16string(1, char16_t(0xDE00)), "\xEF\xBF\xBD"},
      {"high at the end", std::u16string(u"x") + char16_t(0xD800), "x\xEF\xBF\xBD"},
      {"reversed pair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    bool lossless = true;
    EXPECT_EQ(utf8FromUtf16(c.utf16, &lossless), c.utf8) << c.name;
    EXPECT_FALSE(lossless) << c.name;
    EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8) << c.name;  // without the report
  }
}

}  // namespace
}  // namespace tw
