/*
 * Checks the generated payload mostly by its effect. The fixture sends a launch script through the
 * disk, lets the launcher's own LaunchScript build the Java command, and splits it with the
 * platform's splitter, so the expected values are the arguments a JVM would receive. The remaining
 * tests look at tag values in memory: the launch script, the version bounds, the choice of
 * families, the instructions and the two quoting functions.
 */
#include "app_payload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "command_text.h"
#include "jvm/jvm_file.h"
#include "launch/launch_script.h"
#include "launch/testing/launch_support.h"
#include "payload/file_layout.h"
#include "platform/command_line.h"
#include "tags/tag_file.h"

namespace twpack {
namespace {

using tw::testing_support::parseTags;

// The blank in JVM_HOME makes the quotes around the program part of the test: without them the
// path would split into two arguments. The command template joins home and program with '/', hence
// "C:\Java Home/bin\java.exe" in the expectations.
const char kDescriptor[] =
    "JVM_EXE: bin\\java.exe\n"
    "JVM_HOME: C:\\Java Home\n"
    "CLASSPATH: \"-cp \"\n"
    "CLASSPATH_SEPARATOR: ;\n"
    "SYSTEM: -D\n"
    "SYSTEM_SEPARATOR: =\n";

class AppPayloadTest : public tw::testing_support::LaunchTest {
 protected:
  // The arguments of the Java command that the launcher builds from the
  // launch script payload makes, after the tag file went to disk and back.
  std::vector<std::string> javaArguments(const AppPayload& payload) {
    tw::TagFile written;
    makeLaunchScript(payload, written);
    const tw::String path = scratch_.at("launch.txt");
    // The detour through a file brings the tag file's own quoting into the check; passing the
    // object from makeLaunchScript directly would leave that layer out.
    EXPECT_TRUE(written.write(path).ok());
    tw::TagFile script(path);
    tw::LaunchScript launch(context_, script, true, payload_.get());
    tw::TagFile descriptor;
    parseTags(descriptor, kDescriptor);
    tw::JvmFile jvm(descriptor);
    tw::StringList arguments;
    tw::sys::splitCommandLine(launch.buildCommand(jvm), arguments);
    std::vector<std::string> result;
    for (int32_t i = 0; i < arguments.count(); ++i) result.push_back(arguments.at(i).str());
    return result;
  }
};

// Whatever an option or a property holds arrives as one argument, byte for
// byte: blanks, double quotes, backslashes and the delimiters of the
// launch script's three passes.
TEST_F(AppPayloadTest, OptionsAndPropertiesArriveAsWritten) {
  // The texts aim at different layers. Quotes and trailing backslashes strain the splitting into
  // arguments, while %TEMP_DIR%(), @JVM_HOME@ and #PATH# look like launch script references and
  // must come through unexpanded.
  const std::vector<std::string> texts = {
      "-Xmx64m",
      "-Dreport.title=Q4 sales",
      "a \"quoted\" word",
      "\"\"\"",
      "C:\\path with blank\\",
      "back\\\\\"slash",
      "100% sure",
      "%TEMP_DIR%()",
      "user@example.com @JVM_HOME@",
      "#PATH# and ##",
      "tab\there",
      "%%@@##",
  };
  AppPayload payload;
  payload.mainClass = "com.example.app.Main";
  for (const std::string& text : texts) payload.javaOptions.push_back(tw::String(text));
  payload.properties.push_back("report.title=\"Q4 sales\" (draft)");
  payload.properties.push_back("empty=");
  const std::vector<std::string> arguments = javaArguments(payload);
  // Stops the test here, because the iterator arithmetic below would otherwise reach in front of
  // begin(). The 3 stands for two properties and the main class; with 12 texts the tail has 15
  // arguments.
  ASSERT_GE(arguments.size(), texts.size() + 3);
  EXPECT_EQ(arguments[0], "C:\\Java Home/bin\\java.exe");
  EXPECT_EQ(arguments[1], "-cp");
  // Compares from the end, since the class path and the runtime options put arguments of their own
  // between -cp and the first option.
  std::vector<std::string> tail(arguments.end() - static_cast<long>(texts.size()) - 3,
                                arguments.end());
  std::vector<std::string> expected = texts;
  expected.push_back("-Dreport.title=\"Q4 sales\" (draft)");
  expected.push_back("-Dempty=");
  expected.push_back("com.example.app.Main");
  EXPECT_EQ(tail, expected);
}

// The quoting rule of the reference, on its own example.
TEST_F(AppPayloadTest, TheDocumentedQuotingGivesThePropertyAsWritten) {
  tw::TagFile script;
  // Three layers to peel off: the C++ literal yields \""sales\"", the tag file halves the doubled
  // quotes to \"sales\", and the splitting turns that into "sales" with plain quotes.
  parseTags(
      script,
      "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %CP%() \"\"-Dreport.title=Q4 \\\"\"sales\\\"\" "
      "report\"\" Main\"\n");
  tw::LaunchScript launch(context_, script, true, payload_.get());
  tw::TagFile descriptor;
  parseTags(descriptor, kDescriptor);
  tw::JvmFile jvm(descriptor);
  tw::StringList arguments;
  tw::sys::splitCommandLine(launch.buildCommand(jvm), arguments);
  // Guards the index count() - 2 below.
  ASSERT_GE(arguments.count(), 2);
  EXPECT_EQ(arguments.at(arguments.count() - 2), "-Dreport.title=Q4 \"sales\" report");
  EXPECT_EQ(arguments.at(arguments.count() - 1), "Main");
}

TEST_F(AppPayloadTest, TheLaunchScriptSaysHowTheApplicationRuns) {
  AppPayload payload;
  payload.mainClass = "Main";
  payload.description = "Sales report";
  payload.minJava = 11;
  payload.maxJava = 17;
  payload.noJvmMessage = "Sales report needs Java.";
  payload.downloadUrl = "https://example.com/java";
  tw::TagFile script;
  makeLaunchScript(payload, script);
  EXPECT_EQ(script.value("DESC"), "Sales report");
  // The boolean checks pass the opposite of the expected value as the default, so a missing tag
  // fails them too.
  EXPECT_TRUE(script.boolValue("DISPLAY_CONSOLE", false));
  EXPECT_FALSE(script.boolValue("AUTO_SET_WORKING_DIR", true));  // the user's folder
  EXPECT_EQ(script.value("NO_JVM_MESSAGE"),
            "Sales report needs Java. This application needs Java 11 to 17.");
  EXPECT_EQ(script.value("DOWNLOAD_URL"), "https://example.com/java");
  payload.launcherWorkingDirectory = true;
  payload.maxJava = 0;
  payload.noJvmMessage = tw::String();
  payload.downloadUrl = tw::String();
  // A second, fresh TagFile: with the first one reused, the DOWNLOAD_URL set earlier would still
  // be there and the count of 0 could not hold.
  tw::TagFile other;
  makeLaunchScript(payload, other);
  EXPECT_TRUE(other.boolValue("AUTO_SET_WORKING_DIR", false));
  EXPECT_EQ(other.value("NO_JVM_MESSAGE"),
            "No suitable Java was found on this computer. This application needs Java 11 or "
            "newer.");
  EXPECT_EQ(other.valueCount("DOWNLOAD_URL"), 0);
}

// The family's line has blanks around its '=', so it is recognised by its trimmed name. A count of
// 3 is one kept vendor line plus two new bounds; 4 would mean that the old bound survived.
TEST(AppDescriptorTest, TheVersionBoundsReplaceTheFamilysOwn) {
  AppPayload payload;
  payload.minJava = 11;
  payload.maxJava = 17;
  tw::TagFile descriptor;
  makeDescriptor(payload,
                 "DESC: x\nJVM_PROPERTIES:\n  java.vendor=Acme\n  java.version = >=1.8\n/:\n"
                 "JVM_EXE: bin\\java.exe\n",
                 "acme.jvm", descriptor);
  ASSERT_EQ(descriptor.valueCount("JVM_PROPERTIES"), 3);
  EXPECT_EQ(descriptor.value("JVM_PROPERTIES", 0), "java.vendor=Acme");
  EXPECT_EQ(descriptor.value("JVM_PROPERTIES", 1), "java.version=>=11");
  EXPECT_EQ(descriptor.value("JVM_PROPERTIES", 2), "java.version=<18");
  EXPECT_EQ(descriptor.value("JVM_EXE"), "bin\\java.exe");
  EXPECT_EQ(descriptor.value("DESC"), "x");
}

// Linux is pinned to one family, Windows merely to two or more, so a further Windows family in the
// library does not break the test.
TEST(AppDescriptorTest, TheDefaultFamiliesSuitThePlatform) {
  const std::vector<tw::String> linux = defaultFamilies(false);
  ASSERT_EQ(linux.size(), 1u);
  EXPECT_EQ(linux[0], "linux");
  const std::vector<tw::String> windows = defaultFamilies(true);
  EXPECT_GE(windows.size(), 2u);
  for (const tw::String& family : windows) {
    EXPECT_NE(family, "linux");
    tw::TagFile tags;
    tags.parseText(familyText(family), family);
    EXPECT_NE(tags.value("JVM_EXE").find('\\'), tw::String::npos) << family.str();
  }
  EXPECT_EQ(familyText("no-such-family"), nullptr);
}

TEST(AppInstructionsTest, NoJvmEndsWithItsOwnExitValue) {
  tw::TagFile tags;
  makeInstructions(tags);
  bool exits = false;
  // Looks through the values instead of at the last one, because the :DONE label follows the EXIT
  // line.
  for (int32_t i = 0; i < tags.valueCount("INSTRUCTIONS"); ++i) {
    exits = exits || tags.value("INSTRUCTIONS", static_cast<uint32_t>(i)) ==
                         "EXIT " + tw::String(std::to_string(kNoJvmExitValue));
  }
  EXPECT_TRUE(exits);
}

TEST(CommandTextTest, QuotesOnlyWhatNeedsIt) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"-Xmx64m", "-Xmx64m"}, {"C:\\dir\\", "C:\\dir\\"},  // no blank: backslashes stay
      {"", "\"\""},           {"a b", "\"a b\""},
      {"a\"b", "\"a\\\"b\""}, {"a b\\", "\"a b\\\\\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quotedArgument(c.text), c.quoted) << c.text;
  EXPECT_EQ(templateText("plain \"text\""), "plain \"text\"");
  // The percent sign is what triggers the wrapping: the text moves into a %LITERAL% call with its
  // own quotes doubled, whereas the line above has quotes but no delimiter and stays as it is.
  EXPECT_EQ(templateText("50% \"x\""), "%LITERAL%(\"50% \"\"x\"\"\")");
}

}  // namespace
}  // namespace twpack
