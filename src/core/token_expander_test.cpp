#include "core/token_expander.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/exceptions.h"

namespace tw {
namespace {

using Values = std::map<std::string, std::string>;

// Replaces #NAME# by a value from a table; an unknown name gives nothing.
// A value "<nested:TEXT>" is the result of expanding TEXT with the same
// expander first, as a resolver that expands a text of its own does; a
// value "<path:TEXT>" is TEXT inserted as a literal path.
class TableExpander : public TokenExpander {
 public:
  explicit TableExpander(std::map<std::string, std::string> values) : values_(std::move(values)) {}

  int resolved = 0;

 protected:
  void resolve(String& text, char delimiter, uint32_t start, uint32_t& end) override {
    ++resolved;
    const std::string name = text.substr(start + 1, end - start - 1).str();
    std::string value = values_.count(name) ? values_.at(name) : "";
    if (value == "<fail>") {
      throw LauncherException(wholeText(text) + " at " +
                              String(std::to_string(wholePosition(text, start)).c_str()));
    }
    const std::string nested = "<nested:";
    const std::string path = "<path:";
    if (value.rfind(path, 0) == 0) {
      value = literalPath(String(value.substr(path.size(), value.size() - path.size() - 1).c_str()))
                  .str();
    }
    if (value.rfind(nested, 0) == 0) {
      value = expand(String(value.substr(nested.size(), value.size() - nested.size() - 1).c_str()),
                     delimiter)
                  .str();
    }
    replaceToken(text, start, end, String(value.c_str()), end);
  }

 private:
  std::map<std::string, std::string> values_;
};

std::string failureOf(TableExpander& expander, const std::string& input) {
  try {
    expander.expand(String(input.c_str()), '#');
  } catch (const LauncherException& failure) {
    return failure.message().str();
  }
  return "no failure";
}

TEST(TokenExpanderTest, ScansReplacesAndRescans) {
  TableExpander expander(Values{{"A", "x"}, {"B", "#A#y"}, {"C", "#"}, {"D", "D#"}, {"E", "#A"}});
  struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"", ""},          {"plain", "plain"}, {"#A#", "x"}, {"1#A#2#A#3", "1x2x3"},
      {"#B#", "xy"},                          // a value is scanned where it was inserted
      {"#UNSET#-", "-"}, {"#A", "#A"},        // no closing delimiter
      {"a#", "a#"},                           // nothing follows
      {"a#b", "a#b"},                         // one byte follows: too short for a token
      {"##", "#"},                            // doubled delimiters become one
      {"a##b", "a#b"},   {"a##b##c", "a#c"},  // "##b#" is a token named "#b"
      {"###", ""},                            // a token named "#"
      {"####", "#"},     {"#C#A#", "x"},      // the inserted "#" opens the next token
      {"#D#A#", "Dx"},                        // a token may close in the original text
      {"#E##", "x"},     {"100%", "100%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expander.expand(c.input, '#'), c.expected) << c.input;
  }
}

TEST(TokenExpanderTest, AResolverSeesTheWholeTextAsExpandedSoFar) {
  // F fails with the text it sees and its own position in it.
  TableExpander expander(Values{{"A", "x"},
                                {"F", "<fail>"},
                                {"L", "a value longer than the text before"},
                                {"N", "#A#[#F#]"}});
  const struct {
    const char* input;
    const char* failure;
  } cases[] = {
      {"#F#", "#F# at 0"},
      {"#A#-#A#-#F#-#A#", "x-x-#F#-#A# at 4"},
      {"#L#-#F#", "a value longer than the text before-#F# at 36"},
      {"1#L##L#-#F#",
       "1a value longer than the text beforea value longer than the text before-#F# at 72"},
      {"<#N#>", "<x[#F#]> at 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(expander, c.input), c.failure) << c.input;
}

TEST(TokenExpanderTest, OtherDelimitersAreText) {
  TableExpander expander(Values{{"A", "x"}});
  EXPECT_EQ(expander.expand("#A# %A% @A@ %%", '%'), "#A# x @A@ %");
}

TEST(TokenExpanderTest, TokensThatReproduceThemselvesFailAtOnce) {
  struct {
    Values values;
    const char* input;
    const char* failure;
  } cases[] = {
      {{{"X", "#X#"}}, "a #X# b", "Launch script error: The token #X# refers to itself."},
      {{{"X", "more #X# text"}}, "#X#", "Launch script error: The token #X# refers to itself."},
      {{{"A", "#B#"}, {"B", "[#A#]"}},
       "#A#",
       "Launch script error: The token #A# refers to itself."},
  };
  for (auto& c : cases) {
    TableExpander expander(c.values);
    EXPECT_EQ(failureOf(expander, c.input), c.failure) << c.input;
    EXPECT_LE(expander.resolved, 3) << c.input;
  }
}

TEST(TokenExpanderTest, RepeatedButFinishedTokensAreNoSelfReference) {
  // The same token again after its value has been scanned is fine.
  TableExpander expander(Values{{"A", "#B#"}, {"B", "b"}});
  EXPECT_EQ(expander.expand("#A##A##B#", '#'), "bbb");
}

TEST(TokenExpanderTest, ExpansionsThatNeverEndFailWithinTheBounds) {
  // Each token brings a new one (an endless chain of names), or many
  // (a value that multiplies), so no token ever meets itself again.
  class ChainExpander : public TokenExpander {
   public:
    explicit ChainExpander(int fanOut) : fanOut_(fanOut) {}
    int resolved = 0;

   protected:
    void resolve(String& text, char, uint32_t start, uint32_t& end) override {
      ++resolved;
      String value;
      for (int i = 0; i < fanOut_; ++i)
        value.append("#N" + String(std::to_string(resolved * 10 + i)) + "#");
      replaceToken(text, start, end, value, end);
    }

   private:
    int fanOut_;
  };
  for (int fanOut : {1, 3}) {
    ChainExpander expander(fanOut);
    try {
      expander.expand("start #N# end", '#');
      ADD_FAILURE() << fanOut << ": no failure";
    } catch (const LauncherException& failure) {
      EXPECT_NE(failure.message().str().find("Launch script error: A token refers to itself"),
                std::string::npos)
          << failure.message().str();
    }
    EXPECT_LE(expander.resolved, static_cast<int>(TokenExpander::kMaxNestedReplacements) + 2);
  }
}

TEST(TokenExpanderTest, ValuesThatMultiplyOrGrowTooLargeFail) {
  auto times = [](const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
  };
  const std::string big(1 << 20, 'x');
  // 10^5 tokens, each level ten times the one before; and 5 MiB of text.
  TableExpander multiplying(Values{{"A", times("#B#", 10)},
                                   {"B", times("#C#", 10)},
                                   {"C", times("#D#", 10)},
                                   {"D", times("#E#", 10)},
                                   {"E", times("#F#", 10)},
                                   {"F", "f"}});
  TableExpander growing(Values{{"A", big + "#B#"},
                               {"B", big + "#C#"},
                               {"C", big + "#D#"},
                               {"D", big + "#E#"},
                               {"E", big + "#F#"},
                               {"F", big}});
  for (TableExpander* expander : {&multiplying, &growing}) {
    EXPECT_NE(failureOf(*expander, "#A#").find("Launch script error: A token refers to itself"),
              std::string::npos);
    EXPECT_LE(expander->resolved, static_cast<int>(TokenExpander::kMaxNestedReplacements) + 2);
  }
}

TEST(TokenExpanderTest, NestedExpandsOfTheSameExpanderAreBounded) {
  TableExpander expander(Values{{"A", "<nested:#A#>"}, {"B", "<nested:#C#!>"}, {"C", "c"}});
  EXPECT_EQ(expander.expand("#B#", '#'), "c!");
  EXPECT_NE(failureOf(expander, "#A#").find("Launch script error: A token refers to itself"),
            std::string::npos);
}

TEST(TokenExpanderTest, LiteralPathsAreNotScannedByAnyDelimiter) {
  std::string everyByte;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '"') everyByte += static_cast<char>(byte);
  }
  const std::string paths[] = {"C# and F#", "a##b",         "x@y",          "My%20App%20v2",
                               "#A#",       "%TEMP_DIR%()", "\x01\x12\x02", everyByte};
  for (const std::string& path : paths) {
    for (const char delimiter : {'#', '@', '%'}) {
      const std::string token = std::string(1, delimiter) + "P" + delimiter;
      TableExpander expander(Values{{"P", "<path:" + path + ">"}, {"A", "wrong"}});
      const String expanded =
          expander.expand(String(("[" + token + "]" + token).c_str()), delimiter);
      EXPECT_EQ(revealPaths(expanded).str(), "[" + path + "]" + path) << path << delimiter;
      EXPECT_EQ(expander.resolved, 2) << path << delimiter;
    }
  }
  EXPECT_EQ(literalPath(String()), String());
}

TEST(TokenExpanderTest, APathWithADoubleQuoteIsRefused) {
  std::string message = "no failure";
  try {
    literalPath("/tmp/x\" -Dinjected=yes \"y");
  } catch (const LauncherException& failure) {
    message = failure.message().str();
  }
  EXPECT_EQ(message,
            "The path /tmp/x\" -Dinjected=yes \"y contains a double quote, which cannot be passed "
            "on a command line.");
}

TEST(TokenExpanderTest, RevealLeavesTextThatIsNoWrappedPathAlone) {
  const std::string wrapped = literalPath("ab").str();
  const std::string texts[] = {
      "",
      "plain",
      "\x01",                      // a start marker alone
      "\x01\x02",                  // nothing wrapped
      "\x01\x16\x02",              // half a byte
      "\x01\x16\x31\x02",          // not a control byte
      wrapped.substr(0, 4),        // cut short
      "\x02" + wrapped.substr(1),  // no start marker
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(revealPaths(String(text.c_str())).str(), text);
  }
  EXPECT_EQ(revealPaths(String(("<" + wrapped + "|\x01" + wrapped + ">").c_str())).str(),
            "<ab|\x01"
            "ab>");
}

}  // namespace
}  // namespace tw
