/*
 * Checks how tag text is parsed, looked up, changed and written back, and how the blank trimming
 * and quoted string helpers behave. Tables pair a text with its expected result: parsed() carries
 * the text through a MemoryReader into a TagFile, and dump() flattens the tags held into one line,
 * so a single comparison covers names, order and values. Failure tests compare the message and,
 * where it matters, the run log, the tags already read or the file on disk. Tests that write use a
 * path from tempPath and remove the file themselves; injected faults are scoped to end before the
 * file is examined.
 */
#include "tags/tag_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/paths.h"
#include "core/log.h"
#include "core/testing/test_files.h"
#include "platform/test_hooks.h"
#include "tags/tag_text.h"

namespace tw {
namespace {

// "NAME:<value><value> NAME:<value>" in tag order.
std::string dump(const TagFile& tags) {
  // Each value stands between < and > so that blanks at its ends, empty values and the number of
  // values stay visible: A:<> is a tag with one empty value, which differs from a tag without
  // values. A TagFile without tags gives an empty string.
  std::string text;
  const StringList names = tags.tagNames();
  for (int32_t i = 0; i < names.count(); ++i) {
    const String name = names.at(i);
    if (i > 0) text += ' ';
    text += name.str() + ':';
    for (int32_t v = 0; v < tags.valueCount(name); ++v) {
      text += '<' + tags.value(name, static_cast<uint32_t>(v)).str() + '>';
    }
  }
  return text;
}

// Offset 0 with length -1 reads the text to its end. An exception from parse passes through to the
// caller, so this suits only texts that are expected to parse.
std::string parsed(const std::string& text) {
  MemoryReader stream{String(text)};
  TagFile tags;
  tags.parse(stream, "test.txt", 0, -1);
  return dump(tags);
}

using testing_support::readFile;
using testing_support::RunLogCapture;
using testing_support::tempPath;

struct ParseCase {
  const char* name;
  const char* text;
  const char* expected;
};

// The cases fix these rules: blanks are trimmed around names and unquoted values but kept inside
// them; nothing after the colon opens a block that lasts until a /: line, while two quotes there
// give one empty value; and text behind a closing quote is dropped. A tag defined again loses its
// old place, so A, B, A is held as B, A.
const ParseCase kParseCases[] = {
    {"blanks around name, colon and value", "  my tag  :   a  b   \n", "my tag:<a  b>"},
    {"tabs after the colon", "A:\t\t v\n", "A:<v>"},
    {"second colon belongs to the value", "A: b:c\n", "A:<b:c>"},
    {"empty tag name", ": v\n", ":<v>"},
    {"block with a blank line", "A:\n  x\n\n  y\n/:\n", "A:<x><y>"},
    {"block lines need no colon and may hold one", "A:\n k: v\n plain\n/:\n", "A:<k: v><plain>"},
    {"quoted value with doubled quotes", "A: \"say \"\"hi\"\" now\" dropped\n",
     "A:<say \"hi\" now>"},
    {"quoted value keeps its blanks", "A: \"  x  \"\n", "A:<  x  >"},
    {"two quotes give one empty value", "A: \"\"\n", "A:<>"},
    {"two quotes in a block are skipped", "A:\n \"\"\n x\n/:\n", "A:<x>"},
    {"quoted block line", "A:\n \"x\"\" y\" rest\n/:\n", "A:<x\" y>"},
    {"unquoted value keeps its quotes inside", "A: a \"b\"\n", "A:<a \"b\">"},
    {"redefinition moves the tag to the end", "A: 1\nB: 2\nA: 3\n", "B:<2> A:<3>"},
    {"empty block removes the tag", "A: 1\nB: 2\nA:\n/:\n", "B:<2>"},
    {"stray block end opens a block named /", "/:\n x\n/:\n", "/:<x>"},
    {"quoted block end closes the block", "A:\n x\n \"/:\"\nB: 1\n", "A:<x> B:<1>"},
    {"CR LF line ends", "A: 1\r\nB:\r\n  x\r\n/:\r\n", "A:<1> B:<x>"},
    {"CR inside a line is dropped", "A: a\rb\n", "A:<ab>"},
    {"last line without line end", "A: 1\nB: 2", "A:<1> B:<2>"},
    {"block end without line end", "A:\n x\n/:", "A:<x>"},
    {"blank lines only", "\n \t \r\n\n", ""},
};

class TagParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(TagParseTest, ReadsTags) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(parsed(c.text), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, TagParseTest, testing::ValuesIn(kParseCases));

struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;
  // False for the quote errors, whose messages carry neither source name nor line number; for
  // those the run log must stay empty.
  bool logged;
};

// The number after "near" is an index into the line, counted from 0. In A: "abc the opening quote
// is at 3, so the search starts at 4; in A: "ab""cd it resumes behind the doubled quote at 8. In
// the block case the count starts after the leading blank is trimmed, so "x gives 1. Line numbers
// in syntax errors start at 1 and include blank lines.
const ErrorCase kErrorCases[] = {
    {"line without colon", "A: 1\n\nno colon here\n",
     "Syntax error in test.txt at line 3 ==> Missing colon at the end of the tag name.", true},
    {"block and blank lines are counted", "A:\n x\n\n/:\nbad\n",
     "Syntax error in test.txt at line 5 ==> Missing colon at the end of the tag name.", true},
    {"open block is reported at its tag line", "A: 1\nB:\n x\n\n y\n",
     "Syntax error in test.txt at line 2 ==> Missing /: tag completer.", true},
    {"open block at the very end",
     "A:", "Syntax error in test.txt at line 1 ==> Missing /: tag completer.", true},
    {"unclosed quote", "A: \"abc\n", "Expected double quote to end argument near 4", false},
    {"unclosed after a doubled quote", "A: \"ab\"\"cd\n",
     "Expected double quote to end argument near 8", false},
    {"line ends in a doubled quote", "A: \"ab\"\"\n",
     "Expected double quote to end argument near -1", false},
    {"unclosed quote in a block", "A:\n \"x\n/:\n", "Expected double quote to end argument near 1",
     false},
};

class TagErrorTest : public testing::TestWithParam<ErrorCase> {
 protected:
  RunContext context_;
};

TEST_P(TagErrorTest, FailsWithMessage) {
  const ErrorCase& c = GetParam();
  RunLogCapture log{context_};
  MemoryReader stream{String(c.text)};
  TagFile tags;
  try {
    // As the launcher reads its tag files: a syntax error reaches the run log.
    logSyntaxErrors(context_, [&] { tags.parse(stream, "test.txt", 0, -1); });
    // FAIL returns from the test body, so a parse that does not throw is reported once and the log
    // comparison below is skipped.
    FAIL() << c.name << ": no exception";
  } catch (const LauncherException& failure) {
    EXPECT_EQ(failure.message(), c.message) << c.name;
  }
  const std::string expectedLog =
      c.logged ? std::string("------------------\nERROR: ") + c.message + "\n" : "";
  EXPECT_EQ(log.text(), expectedLog) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, TagErrorTest, testing::ValuesIn(kErrorCases));

TEST(TagFileTest, KeepsTagsReadBeforeAFailure) {
  MemoryReader stream{String("A: 1\nB: 2\nbroken\nC: 3\n")};
  TagFile tags;
  EXPECT_THROW(tags.parse(stream, "x", 0, -1), LauncherException);
  EXPECT_EQ(dump(tags), "A:<1> B:<2>");
}

TEST(TagFileTest, ParseReadsInPlaceWithinTheLengthLimit) {
  // The junk has no line end before the tag text, so the parser has to start exactly at the offset
  // of 14 bytes and not at the next line.
  const std::string before = "binary\n\x01\x02 junk";
  const std::string tagText = "A: 1\nB: 2\nC:\n x\n/:\nD: 4\n";
  const std::string data = before + tagText + "no colon trailing bytes";
  const auto offset = static_cast<int32_t>(before.size());
  const int32_t lineA = 5;     // "A: 1\n"
  const int32_t toBlock = 10;  // up to the "C:" line
  // The limit decides only whether another tag line is started. With 6, B starts at byte 5 and is
  // read whole; with 11, C: starts at byte 10 and its block is read up to /:. The full 24 stops
  // before the trailing bytes, which have no colon and would throw. A length of 0 reads nothing,
  // unlike -1.
  struct {
    int32_t length;
    const char* expected;
  } cases[] = {
      {0, ""},
      {lineA, "A:<1>"},
      {lineA + 1, "A:<1> B:<2>"},          // B's line starts before the limit
      {toBlock + 1, "A:<1> B:<2> C:<x>"},  // the block is read past the limit
      {static_cast<int32_t>(tagText.size()), "A:<1> B:<2> C:<x> D:<4>"},
  };
  for (const auto& c : cases) {
    MemoryReader stream{String(data)};
    TagFile tags;
    tags.parse(stream, "embedded", offset, c.length);
    EXPECT_EQ(dump(tags), c.expected) << "length " << c.length;
  }
}

// On Windows NT a tag file that is valid UTF-8 is read as UTF-8 and any
// other in the ANSI code page, the whole file (or its range in a launcher
// file) deciding; elsewhere the bytes stay as they are.
TEST(TagFileTest, TheWholeFileDecidesHowItsTextIsRead) {
  const bool converts = sys::kPathSeparator == '\\' && !sys::isWindows9xFamily();
  // The expected strings hold only where the ANSI code page maps byte E4 to U+00E4, so other code
  // pages skip the test.
  if (converts && sys::toAnsiCodePage(u"\u00e4").str() != "\xE4") {
    GTEST_SKIP() << "needs code page 1252";
  }
  const std::string utf8 = "A: K\xC3\xA4se\n";
  // E4 begins a three-byte sequence in UTF-8, but an s follows, so this line makes any range that
  // contains it invalid.
  const std::string ansi = "B: K\xE4se\n";
  // In the ANSI case the bytes C3 A4 of the first line are taken as two characters, U+00C3 and
  // U+00A4, and come back as C3 83 C2 A4, while the single E4 becomes C3 A4. Limiting the range to
  // the first 9 bytes keeps the invalid byte out of the decision, so the same line is read as
  // UTF-8 again.
  struct {
    const char* name;
    std::string data;
    int32_t length;
    const char* expected;
    const char* unconverted;
  } cases[] = {
      {"UTF-8", utf8, -1, "A:<K\xC3\xA4se>", "A:<K\xC3\xA4se>"},
      // The first line alone would be valid UTF-8.
      {"ANSI", utf8 + ansi, -1, "A:<K\xC3\x83\xC2\xA4se> B:<K\xC3\xA4se>",
       "A:<K\xC3\xA4se> B:<K\xE4se>"},
      {"UTF-8 range before ANSI bytes", utf8 + ansi, static_cast<int32_t>(utf8.size()),
       "A:<K\xC3\xA4se>", "A:<K\xC3\xA4se>"},
  };
  for (const auto& c : cases) {
    MemoryReader stream{String(c.data)};
    TagFile tags;
    tags.parse(stream, "x", 0, c.length);
    EXPECT_EQ(dump(tags), converts ? c.expected : c.unconverted) << c.name;
  }
}

TEST(TagFileTest, ParseAddsToTheTagsHeldAndRejectsANegativeOffset) {
  TagFile tags;
  MemoryReader first{String("A: 1\nB: 2\n")};
  tags.parse(first, "first", 0, -1);
  MemoryReader second{String("A: 3\n")};
  tags.parse(second, "second", 0, -1);
  EXPECT_EQ(dump(tags), "B:<2> A:<3>");
  EXPECT_EQ(tags.sourceName(), "second");
  try {
    // Here the first -1 is the offset, which is refused; only the length may be -1. The message
    // does not name the source.
    tags.parse(second, "third", -1, -1);
    FAIL();
  } catch (const LauncherException& failure) {
    EXPECT_EQ(failure.message(), "Unable to read tag file.");
  }
}

TEST(TagFileTest, BoolValue) {
  MemoryReader stream{
      String("ONE: 1\nNEG: -3\nZERO: 0\nEMPTY: \"\"\nWORD: yes\nTEXT:   7 days\nBIG: 99999\n")};
  TagFile tags;
  tags.parse(stream, "b", 0, -1);
  // A value counts by the number it begins with: 7 days is true, -3 is true, and 0 is false
  // whatever the default. Where no number can be read, as in an empty value, the word yes or an
  // absent tag, the default is returned, so each of these appears with both defaults.
  struct {
    const char* name;
    bool defaultValue;
    bool expected;
  } cases[] = {
      {"ONE", false, true},     {"NEG", false, true},    {"ZERO", false, false},
      {"ZERO", true, false},    {"EMPTY", false, false}, {"EMPTY", true, true},
      {"ABSENT", false, false}, {"ABSENT", true, true},  {"WORD", false, false},
      {"WORD", true, true},     {"TEXT", false, true},   {"BIG", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tags.boolValue(c.name, c.defaultValue), c.expected)
        << c.name << " default " << c.defaultValue;
  }
}

TEST(TagFileTest, LookupsOfAbsentTagsAndIndexes) {
  MemoryReader stream{String("A:\n x\n y\n/:\n")};
  TagFile tags;
  tags.parse(stream, "l", 0, -1);
  EXPECT_EQ(tags.valueCount("A"), 2);
  EXPECT_EQ(tags.value("A", 1), "y");
  // An index past the last value gives an empty string, the same as an absent tag or a value that
  // is empty. Only valueCount tells these apart.
  EXPECT_EQ(tags.value("A", 2), "");
  EXPECT_EQ(tags.value("a", 0), "");  // names are case-sensitive
  EXPECT_EQ(tags.valueCount("B"), 0);
}

// Unlike a redefinition met while parsing, setValue on a tag already held leaves it where it is.
// New names go to the end, booleans are stored as 1 and 0, and removing an absent name changes
// nothing.
TEST(TagFileTest, SettersKeepOrAddPlaces) {
  TagFile tags;
  tags.appendValue("A", "1");
  tags.setValue("B", "2");
  tags.appendValue("A", "3");
  tags.appendValue("A", "4");
  EXPECT_EQ(dump(tags), "A:<1><3><4> B:<2>");
  tags.setValue("A", "only");  // keeps its place, drops the other values
  tags.setBoolValue("C", true);
  tags.setBoolValue("B", false);
  EXPECT_EQ(dump(tags), "A:<only> B:<0> C:<1>");
  tags.removeTag("B");
  tags.removeTag("missing");
  EXPECT_EQ(dump(tags), "A:<only> C:<1>");
}

TEST(TagFileTest, WritesTheWrittenForm) {
  TagFile tags;
  tags.setValue("NAME", "plain value");
  tags.appendValue("LIST", "a");
  tags.appendValue("LIST", " b");
  tags.setValue("Q", "say \"hi\"");
  tags.setValue("E", "");
  const std::string path = tempPath("written.txt");
  ASSERT_TRUE(tags.write(String(path.c_str())).ok());
  std::string text = readFile(path);
  std::remove(path.c_str());
  // Carriage returns are dropped so that one expected text serves platforms with either line end.
  std::string withoutCr;
  for (char c : text) {
    if (c != '\r') withoutCr += c;
  }
  // One value goes on the tag's line after two blanks; several form a block indented by two
  // blanks. Quotes are added for a leading blank, a quote inside the value and an empty value.
  EXPECT_EQ(withoutCr,
            "NAME:  plain value\n"
            "LIST:\n  a\n  \" b\"\n/:\n"
            "Q:  \"say \"\"hi\"\"\"\n"
            "E:  \"\"\n");
}

TEST(TagFileTest, WrittenValuesReadBackExactly) {
  const char* values[] = {"plain", " lead", "trail ", "\ttab", "in \"quotes\"",
                          "\"",    "",      "a:b",    "/:"};
  TagFile tags;
  int number = 0;
  for (const char* value : values) {
    tags.setValue(String(("SINGLE" + std::to_string(number++)).c_str()), value);
    tags.appendValue("LIST", value);
  }
  tags.removeTag("LIST");
  for (const char* value : values) {
    // A block cannot carry these two values back: two quotes in it are skipped, and /: ends it.
    // Both do survive as single values, which the SINGLE tags cover.
    if (std::string(value) != "/:" && std::string(value) != "") tags.appendValue("LIST", value);
  }
  const std::string path = tempPath("roundtrip.txt");
  ASSERT_TRUE(tags.write(String(path.c_str())).ok());
  // The file is deleted before the comparison, so the constructor must have read everything by the
  // time it returns.
  TagFile back{String(path.c_str())};
  std::remove(path.c_str());
  EXPECT_EQ(dump(back), dump(tags));
}

// The format has no way to hold "/:" among several values: written plainly
// or quoted, it closes the block, and the real block end that follows then
// opens a block that never closes.
TEST(TagFileTest, BlockEndValueInAListEndsTheBlockWhenReadBack) {
  TagFile tags;
  tags.appendValue("LIST", "a");
  tags.appendValue("LIST", "/:");
  tags.appendValue("LIST", "next: b");
  const std::string path = tempPath("blockend.txt");
  ASSERT_TRUE(tags.write(String(path.c_str())).ok());
  TagFile back;
  {
    // The inner scope ends the reader's life before the file is removed, since Windows may refuse
    // to delete a file that is still open.
    FileReader in;
    ASSERT_TRUE(in.open(String(path.c_str())).ok());
    try {
      back.parse(in, "blockend", 0, -1);
      FAIL();
    } catch (const LauncherException& failure) {
      EXPECT_EQ(failure.message(),
                "Syntax error in blockend at line 5 ==> Missing /: tag completer.");
    }
  }
  std::remove(path.c_str());
  EXPECT_EQ(dump(back), "LIST:<a> next:<b>");
}

TEST(TagFileTest, ConstructorAndWriteWithBadPaths) {
  const std::string missing = tempPath("missing.txt");
  try {
    TagFile tags{String(missing.c_str())};
    FAIL();
  } catch (const LauncherException& failure) {
    EXPECT_EQ(failure.message(), String("Unable to load input file: ") + missing.c_str());
  }
  TagFile tags;
  tags.setValue("A", "1");
  const std::string unwritable = tempPath("no-such-dir") + "/x.txt";
  // The constructor throws on a bad path, but write reports through its result, which must carry
  // the path the caller gave. Either error code is accepted for the missing directory.
  const sys::Result written = tags.write(String(unwritable.c_str()));
  EXPECT_TRUE(written.is(sys::kErrorPathNotFound) || written.is(sys::kErrorFileNotFound))
      << written.code();
  EXPECT_EQ(written.path(), String(unwritable.c_str()));
  EXPECT_FALSE(testing_support::fileExists(unwritable));
}

// The names in the directory of path that begin with its own name and a
// dot: the fresh names of files written in its place.
std::vector<std::string> namesBeside(const std::string& path) {
  const String directory = directoryOf(String(path.c_str()));
  // For /tmp/cut.txt the directory has 4 characters, so the name starts at 5 and the prefix is
  // "cut.txt.". The closing dot keeps the file itself out of the result.
  const std::string prefix = path.substr(directory.empty() ? 0 : directory.length() + 1) + ".";
  std::vector<std::string> names;
  sys::DirectoryListing listing;
  sys::DirectoryEntry entry;
  // open already delivers the first entry, so the body runs before next is called. A directory
  // that cannot be opened gives an empty list.
  for (sys::Result next = listing.open(joinPath(directory, "*"), entry); next.ok();
       next = listing.next(entry)) {
    if (entry.name.str().rfind(prefix, 0) == 0) names.push_back(entry.name.str());
  }
  return names;
}

// A write that fails at any line, or a close that fails, fails the whole
// file: the caller hears of it, and the file that was there before is left
// as it was, with nothing beside it.
TEST(TagFileTest, AFailedWriteAtAnyLineLeavesTheOldFile) {
  TagFile tags;
  tags.setValue("A", "1");
  tags.appendValue("LIST", "x");
  tags.appendValue("LIST", "y");
  tags.setValue("B", "2");
  const int lines = 6;  // A, LIST:, x, y, /:, B
  const std::string path = tempPath("cut.txt");
  struct Cut {
    sys::faults::Operation operation;
    // How many operations of this kind succeed before one fails: 0 fails the first line, 5 the
    // last of the six.
    uint32_t after;
  };
  std::vector<Cut> cuts;
  for (uint32_t line = 0; line < lines; ++line) {
    cuts.push_back({sys::faults::Operation::kFileWrite, line});
  }
  cuts.push_back({sys::faults::Operation::kFileClose, 0});
  cuts.push_back({sys::faults::Operation::kFileCreate, 0});
  for (const Cut& cut : cuts) {
    SCOPED_TRACE("operation " + std::to_string(static_cast<int>(cut.operation)) + " after " +
                 std::to_string(cut.after));
    // Written anew for each cut, so that damage done in one round cannot show up in the next.
    testing_support::writeFile(path, "OLD: file\n");
    sys::Result written;
    {
      sys::test_hooks::InjectedFailure full(cut.operation, sys::kErrorDiskFull, 1, cut.after);
      written = tags.write(String(path.c_str()));
      // Proves that the fault was really met. If write issued fewer file writes than there are
      // lines, the later cuts would never strike and this would fail.
      EXPECT_EQ(full.failures(), 1u);
    }
    EXPECT_EQ(written.code(), uint32_t{sys::kErrorDiskFull});
    EXPECT_EQ(written.path(), String(path.c_str()));
    EXPECT_EQ(readFile(path), "OLD: file\n");
    EXPECT_EQ(namesBeside(path), std::vector<std::string>{});
  }
  // With no fault active the same object writes normally, which shows that the failed attempts did
  // not spoil its tags.
  ASSERT_TRUE(tags.write(String(path.c_str())).ok());
  EXPECT_EQ(TagFile(String(path.c_str())).value("LIST", 1), "y");
  std::remove(path.c_str());
}

TEST(TagTextTest, TrimBlanks) {
  EXPECT_EQ(trimBlanks(" \t\r\nx y\n\r\t "), "x y");
  EXPECT_EQ(trimBlanks(" \t "), "");
  EXPECT_EQ(trimBlanks("x"), "x");
}

TEST(TagTextTest, QuotedStringMovesBehindTheClosingQuote) {
  const String line("\"a\"\"b\" tail \"c\"");
  // The position starts behind the opening quote at 0. The doubled quote at 2 and 3 yields one
  // quote, the search resumes at 4, and the closing quote at 5 leaves 6. The second string closes
  // on the last character, so the position may equal the line's length.
  uint32_t position = 1;
  EXPECT_EQ(readQuotedString(line, position), "a\"b");
  EXPECT_EQ(position, 6u);
  position = 13;
  EXPECT_EQ(readQuotedString(line, position), "c");
  EXPECT_EQ(position, line.length());
}

}  // namespace
}  // namespace tw
