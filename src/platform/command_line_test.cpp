#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/win32/windows_api.h"

#include <shellapi.h>
#endif

namespace tw::sys {
namespace {

std::vector<std::string> split(const char* line) {
  StringList arguments;
  splitCommandLine(line, arguments);
  std::vector<std::string> result;
  for (int32_t i = 0; i < arguments.count(); ++i) result.push_back(arguments.at(i).str());
  return result;
}

// The same line split as 16-bit text (the lines here are plain ASCII).
std::vector<std::string> splitWide(const char* line) {
  std::vector<std::u16string> arguments;
  splitCommandLine(std::u16string(line, line + std::char_traits<char>::length(line)), arguments);
  std::vector<std::string> result;
  for (const std::u16string& argument : arguments) {
    result.emplace_back(argument.begin(), argument.end());
  }
  return result;
}

using Arguments = std::vector<std::string>;

#ifdef _WIN32
// The same line split by the system (the lines here are plain ASCII).
Arguments systemSplit(const char* line) {
  std::wstring wide(line, line + std::char_traits<char>::length(line));
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(wide.c_str(), &count);
  Arguments result;
  for (int i = 0; split && i < count; ++i) {
    std::wstring argument(split[i]);
    result.emplace_back(argument.begin(), argument.end());
  }
  LocalFree(split);
  return result;
}
#endif

// The spans of a line hold the arguments of the plain split, in order,
// with nothing but blanks between them; each argument's own text, split
// again behind a program name, gives that argument alone.
void expectSpansOf(const char* line, const Arguments& expected) {
  const String text(line);
  std::vector<ArgumentSpan> spans;
  splitCommandLine(text, spans);
  ASSERT_EQ(spans.size(), expected.size()) << "line: [" << line << "]";
  uint32_t previousEnd = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    const ArgumentSpan& span = spans[i];
    EXPECT_EQ(span.text.str(), expected[i]) << "line: [" << line << "] argument " << i;
    ASSERT_LE(previousEnd, span.begin);
    ASSERT_LE(span.begin, span.end);
    ASSERT_LE(span.end, text.length());
    const String between = text.substr(previousEnd, span.begin - previousEnd);
    EXPECT_EQ(between.findFirstNotOf(" \t"), String::npos) << "line: [" << line << "]";
    previousEnd = span.end;
    if (i == 0) continue;
    const String alone = "p " + text.substr(span.begin, span.end - span.begin);
    EXPECT_EQ(split(alone.cStr()), (Arguments{"p", expected[i]})) << "line: [" << line << "]";
  }
}

TEST(SplitCommandLineTest, FollowsTheWindowsRules) {
  struct Case {
    const char* line;
    Arguments expected;
  };
  const Case cases[] = {
      {"", {}},
      {"prog", {"prog"}},
      {"prog  a\tb  ", {"prog", "a", "b"}},
      // The program name: quotes without escapes, or up to a blank.
      {"\"C:\\Program Files\\j.exe\" -x", {"C:\\Program Files\\j.exe", "-x"}},
      {"C:\\dir\\\\j.exe a", {"C:\\dir\\\\j.exe", "a"}},
      {"\"C:\\dir\\\" a", {"C:\\dir\\", "a"}},
      {"\"a b\"c d", {"a b", "c", "d"}},
      {"a\"b c", {"a\"b", "c"}},
      {"\"unclosed name", {"unclosed name"}},
      {" prog a", {"", "prog", "a"}},
      // Quoted parts, empty arguments and unclosed quotes.
      {"p \"abc\" d e", {"p", "abc", "d", "e"}},
      {"p x\"a b\"y", {"p", "xa by"}},
      {"p \"\" x", {"p", "", "x"}},
      {"p \"a b", {"p", "a b"}},
      {"p \"a b  ", {"p", "a b  "}},
      // Backslashes count only before a quote.
      {"p a\\\\\\b d\"e f\"g h", {"p", "a\\\\\\b", "de fg", "h"}},
      {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
      {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
      {"p C:\\dir\\", {"p", "C:\\dir\\"}},
      {"p \"C:\\dir\\\\\" x", {"p", "C:\\dir\\", "x"}},
      // Runs of quotes: every third is literal.
      {"p a\"b\"\" c d", {"p", "ab\"", "c", "d"}},
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      {"p \"\"\"a\"\"\" b", {"p", "\"a\"", "b"}},
      {"p \"\"\"\" x", {"p", "\" x"}},
      {"p \"\"\"\"\"\" x", {"p", "\"\"", "x"}},
      {"p \\\"\"a b\"", {"p", "\"a b"}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(split(test.line), test.expected) << "line: [" << test.line << "]";
    EXPECT_EQ(splitWide(test.line), test.expected) << "16-bit, line: [" << test.line << "]";
    expectSpansOf(test.line, test.expected);
#ifdef _WIN32
    // The system gives its own program path for an empty line.
    if (*test.line) {
      EXPECT_EQ(systemSplit(test.line), test.expected) << "system, line: [" << test.line << "]";
    }
#endif
  }
}

TEST(SplitCommandLineTest, OtherCharactersOf16BitTextAreOrdinary) {
  // Fullwidth quotation mark and reverse solidus, which a conversion to
  // some ANSI code pages would turn into '"' and '\\': here they neither
  // quote nor escape.
  const std::u16string line = u"p a\uFF02b c \uFF3C\"d e\" \u00E9\u4E2D";
  std::vector<std::u16string> arguments;
  splitCommandLine(line, arguments);
  const std::vector<std::u16string> expected = {u"p", u"a\uFF02b", u"c", u"\uFF3Cd e",
                                                u"\u00E9\u4E2D"};
  EXPECT_EQ(arguments, expected);
#ifdef _WIN32
  int count = 0;
  LPWSTR* system = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
  ASSERT_NE(system, nullptr);
  std::vector<std::u16string> systemArguments;
  for (int i = 0; i < count; ++i) {
    systemArguments.emplace_back(reinterpret_cast<const char16_t*>(system[i]));
  }
  LocalFree(system);
  EXPECT_EQ(systemArguments, expected);
#endif
}

TEST(QuoteArgumentTest, QuotesOnlyWhatNeedsIt) {
  struct {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"-debug", "\"-debug\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir\\", "\"C:\\dir\\\\\""},  // the closing quote must stay one
      {"C:\\a\\b", "\"C:\\a\\b\""},      // backslashes inside stay single
      {"a\\\"b", "\"a\\\\\\\"b\""},      // one backslash before a quote: three
      {"a\\\\", "\"a\\\\\\\\\""},
      {"\t \t", "\"\t \t\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoteArgument(c.argument), c.quoted) << c.argument;
  }
}

TEST(QuoteArgumentTest, EveryArgumentSplitsBackUnchanged) {
  // Blanks, tabs, quotes and runs of backslashes in every position, and
  // bytes of other characters (which the system check leaves out).
  const std::string alphabet = " \t\"\\\\\\ab\xe9\x80";
  std::mt19937 random(12);
  for (int round = 0; round < 2000; ++round) {
    Arguments arguments = {"prog"};
    std::string line = "prog";
    bool ascii = true;
    for (int count = std::uniform_int_distribution<int>(1, 4)(random); count > 0; --count) {
      std::string argument;
      for (int length = std::uniform_int_distribution<int>(0, 8)(random); length > 0; --length) {
        argument += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
      }
      for (char c : argument) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      arguments.push_back(argument);
      line += " " +
              quoteArgument(String(argument.c_str(), static_cast<uint32_t>(argument.size()))).str();
    }
    ASSERT_EQ(split(line.c_str()), arguments) << "line: [" << line << "]";
#ifdef _WIN32
    if (ascii) {
      ASSERT_EQ(systemSplit(line.c_str()), arguments) << "system, line: [" << line << "]";
    }
#endif
  }
}

}  // namespace
}  // namespace tw::sys
