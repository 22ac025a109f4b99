#include "core/message_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/exceptions.h"
#include "platform/system.h"

namespace tw {
namespace {

class MessageTextTest : public testing::Test {};

TEST_F(MessageTextTest, LoadsAShortEntry) {
  MessageText text(moduleHandle());
  int32_t length = text.loadString(3);
  EXPECT_EQ(length, static_cast<int32_t>(std::strlen(text.text())));
  EXPECT_STREQ(text.text(), "Searching for Java(tm) Virtual Machine...");
  EXPECT_EQ(text.capacity(), 64);
}

TEST_F(MessageTextTest, BufferGrowsUntilALongEntryFits) {
  MessageText text(moduleHandle());
  const char* expected =
      "A suitable JVM could not be found. Please run the program again using the option "
      "-tw:javahome <JAVA HOME DIR>";
  ASSERT_GT(std::strlen(expected), 100u);
  ASSERT_LT(std::strlen(expected), 126u);
  text.loadString(23);
  EXPECT_STREQ(text.text(), expected);
  EXPECT_EQ(text.capacity(), 128);
}

TEST_F(MessageTextTest, KeepsLeadingAndTrailingSpaces) {
  EXPECT_EQ(loadText(13), "Invalid action in input file: ");
  EXPECT_EQ(loadText(34).substr(0, 7), " There ");
}

TEST_F(MessageTextTest, MissingEntryIsEmpty) {
  MessageText text(moduleHandle());
  EXPECT_EQ(text.loadString(9999), 0);
  EXPECT_STREQ(text.text(), "");
}

TEST_F(MessageTextTest, FormatFillsInsertsInOrder) {
  EXPECT_EQ(formatText(27, {"HKXX", "HKXX\\Software"}),
            "Invalid hive (HKXX) specified in platform hint (HKXX\\Software).");
  EXPECT_EQ(formatText(26, {"C:\\jre"}), "Verifying C:\\jre");
}

TEST_F(MessageTextTest, FormatOfAMissingEntryFails) {
  try {
    formatText(9999, {"x"});
    FAIL() << "no exception";
  } catch (const LauncherException& failure) {
    EXPECT_EQ(failure.message().substr(0, 29), "Format message failed. Err = ");
    EXPECT_GT(failure.message().length(), 29u);
  }
}

TEST_F(MessageTextTest, SystemErrorTextIsNotEmpty) {
  String text = systemErrorText(2);
  EXPECT_FALSE(text.empty());
  MessageText message(moduleHandle());
  message.formatSystemError(5);
  EXPECT_GT(std::strlen(message.text()), 0u);
}

// The same cases hold for the system formatter on Windows and the
// launcher's own formatter on Linux.
TEST(FormatMessageTest, SyntaxOfInserts) {
  struct {
    const char* format;
    std::initializer_list<const char*> inserts;
    const char* expected;
  } cases[] = {
      {"%1!s! and %2!s!", {"a", "b"}, "a and b"},
      {"%2!s! before %1!s!", {"a", "b"}, "b before a"},
      {"plain %1 insert", {"x"}, "plain x insert"},
      {"100%% sure", {}, "100% sure"},
      {"stop%0here", {}, "stop"},
      {"a%.b%!c", {}, "a.b!c"},
      {"[%1!s!]", {""}, "[]"},
      {"[%1!s!][%2!s!]", {"only"}, "[only][]"},
      {"%1!s!", {"%2!s! stays"}, "%2!s! stays"},
  };
  for (const auto& c : cases) {
    String result;
    ASSERT_TRUE(sys::formatMessage(c.format, c.inserts, result).ok()) << c.format;
    EXPECT_EQ(result, c.expected) << c.format;
  }
}

TEST(FormatMessageTest, EmptyResultFails) {
  String result("unchanged");
  EXPECT_FALSE(sys::formatMessage("", {}, result).ok());
  EXPECT_FALSE(sys::formatMessage("%0", {}, result).ok());
  EXPECT_EQ(result, "unchanged");
}

}  // namespace
}  // namespace tw
