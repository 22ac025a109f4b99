/*
 * Pins down how descriptor lines become expected properties, how the launch command is spelled,
 * and how captured output is judged. Tables drive the value, output and command checks, and a
 * failing row names itself in the message. The descriptor tests parse text held in memory and
 * compare the complete captured log, so a surplus warning fails them as well. Some go on to feed
 * the parsed properties to compareVerifierOutput, covering the path from descriptor to verdict.
 */
#include "discovery/verifier_protocol.h"

#include <gtest/gtest.h>

#include <string>

#include "base/paths.h"
#include "core/testing/test_files.h"
#include "core/token_expander.h"

namespace tw {
namespace {

using testing_support::RunLogCapture;

// Builds the list directly, without the trimming and the warnings of expectedProperties.
ExpectedProperties properties(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  ExpectedProperties result;
  for (const auto& [name, value] : pairs) result.push_back({name, value});
  return result;
}

// The expected value comes first here, while propertyMatches takes the reported one first; the
// loops below swap them.
struct PropertyCase {
  const char* expected;
  const char* reported;
  bool matches;
};

// Rows cover equality and the prefix mark. "1.8...." has seven characters, so the prefix is
// "1.8.", which "1.8.0" begins with; "1.8.." lacks the third dot and is compared as a whole.
const PropertyCase kPropertyCases[] = {
    {"1.4.2...", "1.4.2", true},
    {"1.4.2...", "1.4.2_05", true},
    {"1.4.2...", "1.4.1", false},
    {"1.4.2...", "1.4", false},  // shorter than the prefix
    {"...", "anything", true},
    {"...", "", true},
    {"Sun Microsystems Inc.", "Sun Microsystems Inc.", true},
    {"Sun Microsystems Inc.", "sun microsystems inc.", false},  // letter case counts
    {"1.8", "1.8.0", false},                                    // extra text
    {"1.8", "1.", false},
    {"", "", true},
    {"null", "null", true},      // a property the JVM does not have
    {"1.8", "null", false},      // ... fails any other value
    {"nu...", "null", true},     // ... but a prefix of null
    {"1.8..", "1.8.0", false},   // two dots are no prefix mark
    {"1.8....", "1.8.0", true},  // the last three dots are the mark
};

// For "..." the prefix is empty, so even an empty reported value matches.
TEST(VerifierProtocolTest, PropertyValuesMatchExactlyOrByPrefix) {
  for (const PropertyCase& c : kPropertyCases) {
    EXPECT_EQ(propertyMatches(c.reported, c.expected), c.matches)
        << "expected " << c.expected << ", reported " << c.reported;
  }
}

// ">=" and a version: at least that version, number by number, 1.x read
// as x; whatever is not a version fails.
const PropertyCase kMinimumVersionCases[] = {
    {">=1.8", "1.8", true},
    {">=1.8", "1.8.0_202", true},
    {">=1.8", "8", true},
    {">=1.8", "11", true},
    {">=1.8", "1.7.0_80", false},
    {">=1.8", "null", false},
    {">=11", "11", true},
    {">=11", "11.0.2", true},
    {">=11", "17.0.2", true},
    {">=11", "21-ea", true},
    {">=11", "10", false},
    {">=11", "1.8", false},
    {">=11", "1.8.0_202", false},
    {">=11", "null", false},
    {">=11", "", false},
    {">= 11", "17", true},  // blanks after the mark
    {">=17.0.2", "17.0.2", true},
    {">=17.0.2", "17.0.10", true},  // 10 after 2
    {">=17.0.2", "17.0.2+8", true},
    {">=17.0.2", "17.1", true},
    {">=17.0.2", "17.0.1", false},
    {">=17.0.2", "17", false},
    {">=17.0.2", "null", false},
    {">=8", "1.8.0_202", true},
    // Not a version after the mark: no JVM matches.
    {">=abc", "17", false},
    {">=", "17", false},
    {">=11...", "17", false},
    {">=11 or so", "17", false},
    {">=null", "null", false},
    // Only a leading ">=" is the mark.
    {"=>11", "=>11", true},
    {"11>=", "11>=", true},
};

// In these rows ">=1.8" is read as 8 and "1.8.0_202" as 8, 0, 202, which is newer. "17" fails
// ">=17.0.2" because its missing numbers count as 0, and "21-ea" passes ">=11" because the text
// after 21 is ignored. "=>11" carries no mark, so only the identical text matches.
TEST(VerifierProtocolTest, AMinimumVersionAcceptsThatVersionOrANewerOne) {
  for (const PropertyCase& c : kMinimumVersionCases) {
    EXPECT_EQ(propertyMatches(c.reported, c.expected), c.matches)
        << "expected " << c.expected << ", reported " << c.reported;
  }
}

// "<=" and "<" bound a version from above, read as ">=" reads it.
const PropertyCase kMaximumVersionCases[] = {
    {"<=17", "17", true},
    {"<=17", "17.0.0", true},
    {"<=17", "17.0.10", false},  // after 17 number by number
    {"<=17", "16.0.2", true},
    {"<=17", "1.8.0_202", true},  // 1.8 is 8
    {"<=17", "21", false},
    {"<18", "17.0.10", true},
    {"<18", "18", false},
    {"<18", "18-ea", false},
    {"< 18", "11", true},  // blanks after the mark
    {"<11", "1.8", true},
    {"<11", "null", false},  // no version
    {"<11", "", false},
    // Not a version after the mark: no JVM matches.
    {"<", "8", false},
    {"<=", "8", false},
    {"<eleven", "8", false},
    {"<=11...", "8", false},
    // Only a leading mark counts.
    {"11<", "11<", true},
};

// "<=17" refuses "17.0.10" since 17, 0, 0 is compared with 17, 0, 10. "18-ea" is read as 18 and
// therefore is not below 18, while "null" fails although it is no newer version either.
TEST(VerifierProtocolTest, AMaximumVersionAcceptsThatVersionOrAnOlderOne) {
  for (const PropertyCase& c : kMaximumVersionCases) {
    EXPECT_EQ(propertyMatches(c.reported, c.expected), c.matches)
        << "expected " << c.expected << ", reported " << c.reported;
  }
}

// output and lastLine are std::string rather than C strings, so that a row can hold a NUL byte.
struct OutputCase {
  const char* name;
  std::string output;
  VerifierAnswer answer;
  std::string lastLine;
};

// The order matters: the first line after the marker is held to Acme, the second to the prefix
// 1.8. The command tests use only the names.
const ExpectedProperties kVendorAndVersion =
    properties({{"java.vendor", "Acme"}, {"java.version", "1.8..."}});

// Rows without a marker are read to their end, so lastLine is the final line of the output:
// "1.8.0" after a wrong marker. The binary row passes explicit lengths because its first byte is
// NUL, which would otherwise end the string at once.
const OutputCase kOutputCases[] = {
    {"exact answer", "1739021872\nAcme\n1.8.0_202\n", VerifierAnswer::kMatches, "1.8.0_202"},
    {"CR LF line ends and blanks", "1739021872\r\n  Acme\t\r\n1.8.0 \r\n", VerifierAnswer::kMatches,
     "1.8.0"},
    {"lines before the marker are skipped",
     "Picked up _JAVA_OPTIONS: -Xmx1g\n\nwarning\n1739021872\nAcme\n1.8.0\n",
     VerifierAnswer::kMatches, "1.8.0"},
    {"last line without a line break", "1739021872\nAcme\n1.8.0", VerifierAnswer::kMatches,
     "1.8.0"},
    {"fewer lines than properties", "1739021872\nAcme\n", VerifierAnswer::kMatches, "Acme"},
    {"marker alone", "1739021872", VerifierAnswer::kMatches, "1739021872"},
    {"more lines than properties", "1739021872\nAcme\n1.8.0\nextra\n", VerifierAnswer::kMatches,
     "1.8.0"},
    {"first value differs", "1739021872\nOther\n1.8.0\n", VerifierAnswer::kDiffers, "Other"},
    {"second value differs", "1739021872\nAcme\n11.0.2\n", VerifierAnswer::kDiffers, "11.0.2"},
    {"an empty line is a value", "1739021872\n\n1.8.0\n", VerifierAnswer::kDiffers, ""},
    {"CR inside a line is dropped", "17390\r21872\nAc\rme\n1.8\n", VerifierAnswer::kMatches, "1.8"},
    {"empty output", "", VerifierAnswer::kNoMarker, ""},
    {"garbage", "Error: could not find or load main class Verify\n", VerifierAnswer::kNoMarker,
     "Error: could not find or load main class Verify"},
    {"a wrong marker", "1739021873\nAcme\n1.8.0\n", VerifierAnswer::kNoMarker, "1.8.0"},
    {"marker inside a longer line", "x1739021872\nAcme\n", VerifierAnswer::kNoMarker, "Acme"},
    {"output ending in a line break has an empty last line", "garbage\n\n",
     VerifierAnswer::kNoMarker, ""},
    {"binary bytes", std::string("\x00\x01\xff\n", 4), VerifierAnswer::kNoMarker,
     std::string("\x00\x01\xff", 3)},
};

TEST(VerifierProtocolTest, ComparesTheAnswerWithTheExpectedProperties) {
  for (const OutputCase& c : kOutputCases) {
    // Starts with a value that no row expects, so a lastLine left unset shows up.
    String lastLine = "unchanged";
    EXPECT_EQ(compareVerifierOutput(String(c.output), kVendorAndVersion, lastLine), c.answer)
        << c.name;
    // In the matching rows the lastLine column is not compared.
    if (c.answer != VerifierAnswer::kMatches) {
      EXPECT_EQ(lastLine.str(), c.lastLine) << c.name;
    }
  }
}

// With nothing expected, the line after the marker is never read and cannot make the answer
// differ. The marker itself is still required.
TEST(VerifierProtocolTest, NoExpectedPropertiesPassOnTheMarkerAlone) {
  String lastLine;
  EXPECT_EQ(compareVerifierOutput("noise\n1739021872\nanything\n", {}, lastLine),
            VerifierAnswer::kMatches);
  EXPECT_EQ(compareVerifierOutput("noise\n", {}, lastLine), VerifierAnswer::kNoMarker);
}

TEST(VerifierProtocolTest, ReadsMegabytesOfOutputInOnePass) {
  // A verifier gone wild: 4 MiB of lines before the answer, and a 1 MiB line.
  std::string output;
  // 65536 lines of 64 bytes, the line break included, make 4 MiB.
  for (int i = 0; i < 4 * 1024 * 16; ++i) output += std::string(63, 'x') + '\n';
  output += std::string(1024 * 1024, 'y') + "\n1739021872\nAcme\n1.8.0_5\n";
  String lastLine;
  EXPECT_EQ(compareVerifierOutput(String(output), kVendorAndVersion, lastLine),
            VerifierAnswer::kMatches);
  // The tail after the run of y has 25 bytes: a line break, the 10 byte marker, a line break,
  // Acme, a line break, 1.8.0_5 and a last line break. Cutting 30 removes it together with 5 of
  // the y, so no marker is left.
  output.resize(output.size() - 30);
  EXPECT_EQ(compareVerifierOutput(String(output), kVendorAndVersion, lastLine),
            VerifierAnswer::kNoMarker);
  // What remains of the long line has no line break, yet is still handed out as the last line,
  // uncut.
  EXPECT_EQ(lastLine.length(), 1024u * 1024u - 5u);
}

// Fills the caller's tags and returns the same object. The name acme.jvm is the source name that
// the expected warnings quote.
TagFile& descriptor(TagFile& tags, const std::string& text) {
  MemoryReader stream{String(text)};
  tags.parse(stream, "acme.jvm", 0, -1);
  return tags;
}

TEST(VerifierProtocolTest, ExpectedPropertiesAreTrimmedNameValuePairs) {
  RunContext context;
  RunLogCapture log{context};
  TagFile tags;
  // Seven lines go in and four pairs come out: the line without an equals sign and the one without
  // a name are dropped. An empty value is kept, because only the name has to be there.
  descriptor(tags,
             "JVM_PROPERTIES:\n"
             "java.vendor = Acme Inc.\n"
             "no equals sign\n"
             "java.version=1.8...\n"
             "a=b=c\n"
             "= 1.8\n"
             "empty.value=\n"
             "/:\n");
  ExpectedProperties expected = expectedProperties(context, tags);
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(expected[0].name.str(), "java.vendor");
  EXPECT_EQ(expected[0].value.str(), "Acme Inc.");
  EXPECT_EQ(expected[1].name.str(), "java.version");
  EXPECT_EQ(expected[1].value.str(), "1.8...");
  EXPECT_EQ(expected[2].name.str(), "a");
  EXPECT_EQ(expected[2].value.str(), "b=c");
  EXPECT_EQ(expected[3].name.str(), "empty.value");
  EXPECT_EQ(expected[3].value.str(), "");
  // The value "1.8..." is a prefix, not a version bound, so it causes no warning.
  EXPECT_EQ(log.text(),
            "------------------\n"
            "WARNING: Invalid JVM_PROPERTIES setting (no equals sign) in JVM File acme.jvm\n"
            "WARNING: Invalid JVM_PROPERTIES setting (= 1.8) in JVM File acme.jvm\n");
}

// Dropping a minimum that cannot be read would accept every JVM.
TEST(VerifierProtocolTest, AMinimumThatIsNoVersionIsAWarningAndRejectsEveryJvm) {
  RunContext context;
  RunLogCapture log{context};
  TagFile tags;
  // The first equals sign ends the name, which leaves ">=eleven" and ">=11" as values. Only the
  // first cannot be read, so exactly one warning is due.
  descriptor(tags, "JVM_PROPERTIES:\njava.version=>=eleven\njava.vendor=>=11\n/:\n");
  ExpectedProperties expected = expectedProperties(context, tags);
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(expected[0].value.str(), ">=eleven");
  EXPECT_EQ(log.text(),
            "------------------\n"
            "WARNING: Invalid minimum version (java.version=>=eleven) in "
            "JVM_PROPERTIES of JVM File acme.jvm: write >= and a version such as 11 or 1.8\n");
  String lastLine;
  // The 21 would satisfy ">=11"; the verdict comes from 17, which is held to the unreadable
  // minimum and refused.
  EXPECT_EQ(compareVerifierOutput("1739021872\n17\n21\n", expected, lastLine),
            VerifierAnswer::kDiffers);
}

TEST(VerifierProtocolTest, ADescriptorWithoutPropertiesExpectsNone) {
  RunContext context;
  TagFile tags;
  // Another tag is present but no JVM_PROPERTIES, so the loop over its lines makes no pass.
  descriptor(tags, "JVM_EXE: bin\\java.exe\n");
  EXPECT_TRUE(expectedProperties(context, tags).empty());
}

struct CommandCase {
  const char* name;
  std::string home;
  const char* classPath;
  const char* className;
  std::string command;
};

// Must stay above kCommandCases: objects in one file are initialized in the order of their
// definitions, and that table uses this string.
const std::string kSeparator(1, kPathSeparator);

// Commands are written as they look once the home is readable again. The two blanks before
// @REQ_JAVA_ARGS@ come from two appended pieces that each bring one; an empty class name leaves a
// second such pair after it.
const CommandCase kCommandCases[] = {
    {"quoted class path gets doubled quotes", "C:" + kSeparator + "JRE", "\"C:\\T\\Verify.jar\"",
     "\"Verify\"",
     "\"C:" + kSeparator + "JRE" + kSeparator +
         "@JVM_EXE@\" %CP%(\"\"\"C:\\T\\Verify.jar\"\"\")  @REQ_JAVA_ARGS@ \"Verify\" java.vendor "
         "java.version"},
    {"home ending in a separator gets no second one", "C:" + kSeparator, "cp", "V",
     "\"C:" + kSeparator + "@JVM_EXE@\" %CP%(cp)  @REQ_JAVA_ARGS@ V java.vendor java.version"},
    {"half-quoted class path stays as it is", "h", "\"cp", "V",
     "\"h" + kSeparator + "@JVM_EXE@\" %CP%(\"cp)  @REQ_JAVA_ARGS@ V java.vendor java.version"},
    {"no verifier at all", "h", "", "",
     "\"h" + kSeparator + "@JVM_EXE@\" %CP%()  @REQ_JAVA_ARGS@  java.vendor java.version"},
};

TEST(VerifierProtocolTest, BuildsTheVerifierCommand) {
  for (const CommandCase& c : kCommandCases) {
    const String command =
        verifierCommand(String(c.home), c.classPath, c.className, kVendorAndVersion);
    // Searches the whole command, so a row's home must not occur in any other part of it. The home
    // "h" works because no other piece of its commands contains that letter.
    EXPECT_EQ(command.find(c.home.c_str()), String::npos) << c.name;  // inserted as data
    // Turns the protected home back into plain text, so the rest of the command can be compared
    // literally.
    EXPECT_EQ(revealPaths(command).str(), c.command) << c.name;
  }
}

// A property named twice gives a range: each of its answers is held to
// one bound.
TEST(VerifierProtocolTest, APropertyNamedTwiceGivesAVersionRange) {
  RunContext context;
  TagFile tags;
  // Two lines with one name give two entries, and so the name appears twice on the command line
  // and is answered twice.
  descriptor(tags, "JVM_PROPERTIES:\njava.version=>=11\njava.version=<18\n/:\n");
  const ExpectedProperties expected = expectedProperties(context, tags);
  ASSERT_EQ(expected.size(), 2u);
  struct RangeCase {
    const char* version;
    VerifierAnswer answer;
  };
  // 1.8.0_402 is read as 8, 0, 402 and already fails ">=11". 18 passes that bound and fails "<18",
  // so the upper end is excluded.
  const RangeCase cases[] = {
      {"1.8.0_402", VerifierAnswer::kDiffers}, {"11", VerifierAnswer::kMatches},
      {"17.0.10", VerifierAnswer::kMatches},   {"18", VerifierAnswer::kDiffers},
      {"21.0.2", VerifierAnswer::kDiffers},
  };
  for (const RangeCase& c : cases) {
    const std::string version(c.version);
    String lastLine;
    // The version is printed twice, once for each entry; with a single line the second bound would
    // go unchecked, since a short answer still matches.
    EXPECT_EQ(compareVerifierOutput(String("1739021872\n" + version + "\n" + version + "\n"),
                                    expected, lastLine),
              c.answer)
        << c.version;
  }
}

TEST(VerifierProtocolTest, AMaximumThatIsNoVersionIsAWarning) {
  RunContext context;
  RunLogCapture log{context};
  TagFile tags;
  descriptor(tags, "JVM_PROPERTIES:\njava.version=<=seventeen\n/:\n");
  // The unreadable maximum is still returned as a property, so it goes on to reject JVMs instead
  // of vanishing with the warning.
  ASSERT_EQ(expectedProperties(context, tags).size(), 1u);
  EXPECT_EQ(log.text(),
            "------------------\n"
            "WARNING: Invalid maximum version (java.version=<=seventeen) in "
            "JVM_PROPERTIES of JVM File acme.jvm: write < or <= and a version such as 22\n");
}

}  // namespace
}  // namespace tw
