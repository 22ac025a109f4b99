#include "launch/launch_script.h"

#include <gtest/gtest.h>

#include <string>

#include "jvm/jvm_file.h"
#include "jvm/matched_jvm.h"
#include "launch/testing/launch_support.h"

namespace tw {
namespace {

using testing_support::EmbeddedFile;
using testing_support::failureOf;
using testing_support::kWindows;
using testing_support::parseTags;

// The descriptor of the worked example.
const char kExampleDescriptor[] =
    "DESC: Example JVM\n"
    "JVM_EXE: jre\\bin\\java.exe\n"
    "CLASSPATH: \"-cp \"\n"
    "CLASSPATH_SEPARATOR: ;\n"
    "SYSTEM: -D\n"
    "SYSTEM_SEPARATOR: =\n"
    "INIT_JAVA_HEAP: -Xms\n"
    "MAX_JAVA_HEAP: -Xmx\n";

// The launch script of the worked example, as written in its tag file.
const char kExampleScript[] =
    "DESC: Example application\n"
    "ARCHIVE: \"\"\"%APPLICATION_ARCHIVE%()\"\"\"\n"
    "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %CP%() "
    "%SYSTEMPROP%(\"\"temp.dir\"\", \"\"\"\"\"\"%TEMP_DIR%()\"\"\"\"\"\") "
    "%SYSTEMPROP%(\"\"tw.jvm.home\"\", \"\"\"\"\"\"@JVM_HOME@\"\"\"\"\"\") "
    "%SYSTEMPROP%(\"\"tw.jvm.temp\"\", \"\"\"\"\"\"@JVM_TEMP@\"\"\"\"\"\") "
    "%SYSTEMPROP%(\"\"tw.media.home\"\", \"\"\"\"\"\"%APPLICATION_ARCHIVE%()\"\"\"\"\"\") "
    "%SYSTEMPROP%(\"\"tw.launcher.file\"\", \"\"\"\"\"\"%LAUNCHER_FILE%()\"\"\"\"\"\") "
    "%SYSTEMPROP%(\"\"tw.jvm.file\"\", \"\"\"\"\"\"@JVM_FILE@\"\"\"\"\"\") "
    "%SYSTEMPROP%(\"\"tw.external.home\"\", \"\"\"\"\"\"%LAUNCHER_DIR%()\"\"\"\"\"\")  "
    "%RUNTIME_SYSTEMPROP%() "
    "%IF_EXISTS%(\"\"INIT_JAVA_HEAP\"\", \"\"@INIT_JAVA_HEAP@20m\"\") "
    "%IF_EXISTS%(\"\"MAX_JAVA_HEAP\"\", \"\"@MAX_JAVA_HEAP@60m\"\") "
    "%RUNTIME_JAVAARGS%() run \"\n";

class LaunchScriptTest : public testing_support::LaunchTest {
 protected:
  // A launch script from tag-file text, with the test launcher's payload.
  std::unique_ptr<LaunchScript> script(const std::string& tags) {
    scriptTags_ = std::make_unique<TagFile>();
    parseTags(*scriptTags_, tags);
    return std::make_unique<LaunchScript>(context_, *scriptTags_, true, payload_.get());
  }

  // The command built from a COMMAND text with the descriptor text.
  String build(const std::string& command, const std::string& descriptor = kExampleDescriptor) {
    LaunchScript launch(context_, String(command.c_str()), true, true, payload_.get());
    TagFile tags;
    parseTags(tags, descriptor);
    JvmFile jvm(tags);
    return launch.buildCommand(jvm);
  }

  std::unique_ptr<TagFile> scriptTags_;
};

TEST_F(LaunchScriptTest, WorkedExampleGivesTheCommandToTheByte) {
  useLauncher({{"PK application", kApplicationArchive, 6, "app.jar"}}, 0);
  std::unique_ptr<LaunchScript> launch = script(kExampleScript);
  EXPECT_EQ(launch->description(), "Example application");

  TagFile descriptor;
  parseTags(descriptor, kExampleDescriptor);
  const String home = kWindows ? String("C:\\JRE") : String("/opt/JRE");
  MatchedJvm matched(home, descriptor);
  const String jvmFile = matched.writeJvmFile(context_);
  TagFile matchedFile(jvmFile);
  JvmFile jvm(matchedFile);

  const String command = launch->buildCommand(jvm);
  ASSERT_EQ(tempDirs().size(), 2u);  // the archive's and the class path archives'
  const String archive = joinPath(String(tempDirs()[0].c_str()), "app.jar");
  EXPECT_EQ(testing_support::readFile(archive), "PK application");
  const std::string expected = "\"" + home.str() + "/jre\\bin\\java.exe\" -cp \"" + archive.str() +
                               "\" " + "-Dtemp.dir=\"" + tempDir().str() + "\" -Dtw.jvm.home=\"" +
                               home.str() + "\" -Dtw.jvm.temp=\"0\" -Dtw.media.home=\"" +
                               archive.str() + "\" -Dtw.launcher.file=\"" + launcher_.str() +
                               "\" -Dtw.jvm.file=\"" + jvmFile.str() + "\" -Dtw.external.home=\"" +
                               scratch_.at("setup").str() + "\"   -Xms20m -Xmx60m  run ";
  EXPECT_EQ(command.str(), expected);
  EXPECT_TRUE(testing_support::exists(String(tempDirs()[1].c_str())));
}

// Folder names that the passes would read as tokens: an environment
// variable " and F", a doubled delimiter, a lone "@" before the next
// variable, a function "20App".
const char* const kTokenLikeNames[] = {"C# and F#", "a##b", "x@y", "My%20App%20v2"};

TEST_F(LaunchScriptTest, PathsOfTheMachineAreInsertedAsTheyAre) {
  (void)sys::setEnvironment(" and F", "INJECTED");
  useLauncher({{"PK application", kApplicationArchive, 6, "app.jar"},
               {"PK library", kClasspathArchive, 3, "lib.jar"}},
              0);
  for (const char* name : kTokenLikeNames) {
    // The base temporary directory, the launcher's folder and the JVM home.
    const String folder = scratch_.makeDir(name);
    const String home = joinPath(folder, "jre");
    context_.settings.tempDirOption = withTrailingSeparator(folder);
    context_.settings.launcherPath = joinPath(folder, "setup.exe");
    context_.settings.originalLauncherPath = context_.settings.launcherPath;
    ASSERT_TRUE(sys::copyFile(launcher_, context_.settings.launcherPath).ok());
    context_.settings.applicationArchivePath = String();
    context_.removals.directories.clear();
    TagFile descriptor;
    parseTags(descriptor, kExampleDescriptor);
    MatchedJvm matched(home, descriptor);
    const String jvmFile = matched.writeJvmFile(context_);
    TagFile matchedFile(jvmFile);
    JvmFile jvm(matchedFile);

    const String command = script(kExampleScript)->buildCommand(jvm);
    ASSERT_EQ(tempDirs().size(), 2u) << name;
    const std::string archive = joinPath(String(tempDirs()[0].c_str()), "app.jar").str();
    const std::string library = joinPath(String(tempDirs()[1].c_str()), "lib.jar").str();
    const std::string expected =
        "\"" + home.str() + "/jre\\bin\\java.exe\" -cp \"" + archive + "\";\"" + library +
        "\" -Dtemp.dir=\"" + folder.str() + "\" -Dtw.jvm.home=\"" + home.str() +
        "\" -Dtw.jvm.temp=\"0\" -Dtw.media.home=\"" + archive + "\" -Dtw.launcher.file=\"" +
        context_.settings.launcherPath.str() + "\" -Dtw.jvm.file=\"" + jvmFile.str() +
        "\" -Dtw.external.home=\"" + folder.str() + "\"   -Xms20m -Xmx60m  run ";
    EXPECT_EQ(command.str(), expected) << name;
  }
  (void)sys::removeEnvironment(" and F");
}

TEST_F(LaunchScriptTest, APathOfTheMachineWithADoubleQuoteIsRefused) {
  if (kWindows) GTEST_SKIP() << "no Windows path holds a double quote";
  const std::string quoted = "x\" -Dinjected=yes \"y";
  const String folder = scratch_.makeDir(quoted);
  const String home = joinPath(folder, "jre");
  const std::string refusal = " contains a double quote, which cannot be passed on a command line.";
  struct {
    const char* command;
    String path;
  } cases[] = {
      {"%TEMP_DIR%()", folder},
      {"%LAUNCHER_DIR%()", folder},
      {"%LAUNCHER_FILE%()", joinPath(folder, "setup.exe")},
      {"@JVM_HOME@", home},
      {"%SYSTEMPROP%(\"h\", \"@JVM_HOME@\")", home},
  };
  // The home as a quoted tag value: each double quote doubled.
  std::string homeTag = "JVM_HOME: \"";
  for (char c : home.str()) homeTag += c == '"' ? std::string("\"\"") : std::string(1, c);
  homeTag += "\"\n";
  context_.settings.tempDirOption = withTrailingSeparator(folder);
  context_.settings.launcherPath = joinPath(folder, "setup.exe");
  context_.settings.originalLauncherPath = context_.settings.launcherPath;
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf([&] { build(c.command, kExampleDescriptor + homeTag); }),
              "The path " + c.path.str() + refusal)
        << c.command;
  }
}

TEST_F(LaunchScriptTest, FunctionsVariablesAndEnvironment) {
  (void)sys::setEnvironment("TW_TEST_SET", "env value");
  (void)sys::removeEnvironment("TW_TEST_UNSET");
  struct {
    const char* command;
    std::string expected;
  } cases[] = {
      {"%TEMP_DIR%()", tempDir().str()},
      {"%LAUNCHER_DIR%( )", scratch_.at("setup").str()},
      {"%LAUNCHER_FILE%(\t\r\n)", launcher_.str()},
      {"%IF_EXISTS%(\"MAX_JAVA_HEAP\", \"@MAX_JAVA_HEAP@60m\")", "-Xmx60m"},
      {"[%IF_EXISTS%(\"NO_SUCH_TAG\", \"@MAX_JAVA_HEAP@60m\")]", "[]"},
      {"[%IF_EXISTS%(\"EMPTY\", \"x\")]", "[]"},
      {"%SYSTEMPROP%(\"a.b\", \"x\")", "-Da.b=x"},
      {"%SYSTEMPROP%(\"a\",\"\"\"x\"\"\",)", "-Da=\"x\""},  // a comma before ")" adds nothing
      {"%REPLACE%(\"a\", \"b\", \"banana\")", "bbnbnb"},
      {"%REPLACE%(\"an\", \"anan\", \"banana\")", "banananana"},
      {"%REPLACE%(\"@SYSTEM@\", \"@SYSTEM_SEPARATOR@\", \"x-Dy\")", "x=y"},
      {"%REPLACE%(\"\", \"x\", \"subject\")", "subject"},
      {"<#TW_TEST_SET#>", "<env value>"},
      {"<#TW_TEST_UNSET#>", "<>"},
      {"100%%", "100%"},
      {"a @@ b", "a @ b"},
      {"##", "#"},
      {"%SYSTEMPROP%(\"p\", \"%TEMP_DIR%()\")", "-Dp=" + tempDir().str()},  // expanded in turn
      // No pass reads tokens in a literal, whatever follows it.
      {"%LITERAL%(\"50%% @MAX_JAVA_HEAP@ #TW_TEST_SET# %TEMP_DIR%()\") "
       "%IF_EXISTS%(\"MAX_JAVA_HEAP\", "
       "\"@MAX_JAVA_HEAP@1m\")",
       "50%% @MAX_JAVA_HEAP@ #TW_TEST_SET# %TEMP_DIR%() -Xmx1m"},
      {"<%LITERAL%(\"a \"\"b\"\" %\")>", "<a \"b\" %>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build(c.command, std::string(kExampleDescriptor) + "EMPTY: \"\"\n").str(), c.expected)
        << c.command;
  }
}

TEST_F(LaunchScriptTest, MalformedCallsFailWithTheirMessage) {
  struct {
    const char* command;
    const char* failure;
    bool logged;  // scriptError logs the text being expanded
  } cases[] = {
      {"%SYSTEMPROP%(\"a\")", "SYSTEMPROP function requires 2 arguments.", true},
      {"%TEMP_DIR%(\"a\")", "TEMP_DIR function takes 0 arguments.", true},
      {"%APPLICATION_ARCHIVE%(\"a\", \"b\")", "APPLICATION_ARCHIVE function takes 0 arguments.",
       true},
      {"%LAUNCHER_DIR%(\"a\")", "LAUNCHER_DIR function takes 0 arguments.", true},
      {"%LAUNCHER_FILE%(\"a\")", "LAUNCHER_FILE function takes 0 arguments.", true},
      {"%IF_EXISTS%(\"a\")", "IF_EXISTS function requires 2 arguments.", true},
      {"%RUNTIME_SYSTEMPROP%(\"a\")", "RUNTIME_SYSTEMPROP function takes no arguments.", true},
      {"%RUNTIME_JAVAARGS%(\"a\")", "RUNTIME_JAVAARGS function takes no arguments.", true},
      {"%REPLACE%(\"a\", \"b\")", "REPLACE function requires 3 arguments.", true},
      {"%LITERAL%()", "LITERAL function requires 1 argument.", true},
      {"%FOO%()", "Invalid function name (FOO).", true},
      {"x %TEMP_DIR% ", "Expected left parenthesis. (near character 12)", true},
      {"%TEMP_DIR%", "Expected left parenthesis. (near character 10)", true},
      {"%SYSTEMPROP%(\"a\" \"b\")", "Expected right parenthesis. (near character 16)", true},
      {"%SYSTEMPROP%(\"a\", b)", "Expected string arg. (near character 17)", true},
      {"%CP%(,)", "Expected string arg. (near character 5)", true},
      {"a%%b %TEMP_DIR%()", "Invalid function name (%b ).", true},
      {"%CP%(\"abc", "Expected double quote to end argument near 6", false},
      {"%CP%(\"abc\"\"", "Expected double quote to end argument near -1", false},
  };
  for (const auto& c : cases) {
    testing_support::RunLogCapture log{context_};
    const std::string expected =
        c.logged ? std::string("Launch script error: ") + c.failure : std::string(c.failure);
    EXPECT_EQ(failureOf([&] { build(c.command); }), expected) << c.command;
    const std::string logged = log.text();
    if (c.logged) {
      EXPECT_NE(logged.find(std::string("Launch command:\n") + c.command + "\n"), std::string::npos)
          << logged;
    } else {
      EXPECT_EQ(logged.find("Launch command:"), std::string::npos) << logged;
    }
  }
}

TEST_F(LaunchScriptTest, AReplaceResultGrowsAtMostByTheExpansionLimit) {
  // Four hits of "a", each replaced by the descriptor tag BIG: the result
  // may be the subject's length plus the growth limit, and not one byte
  // more.
  const uint32_t limit = TokenExpander::kMaxGrowth + 4;
  const std::string command = "[%REPLACE%(\"a\", \"@BIG@\", \"aaaa\")]";
  struct {
    uint32_t replacementLength;
    bool fails;
  } cases[] = {
      {limit / 4, false},
      {limit / 4 + 1, true},
  };
  for (const auto& c : cases) {
    testing_support::RunLogCapture log{context_};
    const std::string descriptor =
        std::string(kExampleDescriptor) + "BIG: " + std::string(c.replacementLength, 'x') + "\n";
    if (!c.fails) {
      const String built = build(command, descriptor);
      EXPECT_EQ(built.length(), limit + 2);
      EXPECT_EQ(built.find('a'), String::npos);
      continue;
    }
    EXPECT_EQ(failureOf([&] { build(command, descriptor); }),
              "Launch script error: REPLACE function result is too long.");
    EXPECT_NE(log.text().find("Launch command:\n" + command + "\n"), std::string::npos);
  }
}

TEST_F(LaunchScriptTest, TokensThatReproduceThemselvesEndWithAnError) {
  const std::string call = "%REPLACE%(\"Q\", \"@CALL@\", \"Q\")";
  (void)sys::setEnvironment("TW_SELF", "java #TW_SELF# again");
  struct {
    const char* name;
    std::string command;
    std::string descriptorTags;
    const char* failure;
  } cases[] = {
      {"environment", "run #TW_SELF#", "", "The token #TW_SELF# refers to itself."},
      {"descriptor tag", "run @HEAP@", "HEAP: -Xmx@HEAP@\n", "The token @HEAP@ refers to itself."},
      {"REPLACE", call, "", "The token @CALL@ refers to itself."},
      {"archive in the class path", "%CP%()", "", "A token refers to itself: the expansion of "},
  };
  for (const auto& c : cases) {
    testing_support::RunLogCapture log{context_};
    TagFile scriptTags;
    scriptTags.setValue("COMMAND", String(c.command.c_str()));
    scriptTags.setValue("ARCHIVE", "%CP%()");
    LaunchScript launch(context_, scriptTags, true, payload_.get());
    TagFile descriptor;
    parseTags(descriptor, std::string(kExampleDescriptor) + c.descriptorTags);
    descriptor.setValue("CALL", String(call.c_str()));  // the call, in its replacement
    JvmFile jvm(descriptor);
    EXPECT_EQ(failureOf([&] {
                launch.buildCommand(jvm);
              }).rfind(std::string("Launch script error: ") + c.failure, 0),
              0u)
        << c.name << ": " << failureOf([&] { launch.buildCommand(jvm); });
  }
}

}  // namespace
}  // namespace tw
