/*
 * Builds commands from small launch scripts and descriptors and compares the class path,
 * properties and JVM options that come out. The fixture's build goes through
 * LaunchScript::buildCommand, so the expansion of functions, @ tokens and # tokens is exercised
 * along with the gathering. Sources are arranged through context_.settings, files beside the
 * launcher and the payload set by useLauncher. That state and the process environment outlive a
 * single build, so cases that share a test have to reset what would disturb the next one.
 */
#include "launch/classpath.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "jvm/jvm_file.h"
#include "launch/java_options.h"
#include "launch/launch_script.h"
#include "launch/sibling_files.h"
#include "launch/testing/launch_support.h"

namespace tw {
namespace {

using testing_support::failureOf;
using testing_support::kWindows;
using testing_support::parseTags;

// The quotes keep the blank that parts -cp from the class path. JVM_HOME ends in a backslash that
// the @JVM_HOME@ token leaves out: the tests below expect C:\JRE for it. JVM_CLASSPATH is absent,
// so cases that need it add it.
const char kDescriptor[] =
    "CLASSPATH: \"-cp \"\n"
    "CLASSPATH_SEPARATOR: ;\n"
    "SYSTEM: -D\n"
    "SYSTEM_SEPARATOR: =\n"
    "JVM_HOME: C:\\JRE\\\n";

class ClasspathTest : public testing_support::LaunchTest {
 protected:
  // Builds command with a launch script of the given ARCHIVE and a
  // descriptor of kDescriptor and extra tags.
  String build(const std::string& command, const std::string& archive = "",
               const std::string& descriptorTags = "") {
    TagFile scriptTags;
    scriptTags.setValue("COMMAND", String(command.c_str()));
    if (!archive.empty()) scriptTags.setValue("ARCHIVE", String(archive.c_str()));
    LaunchScript script(context_, scriptTags, true, payload_.get());
    TagFile descriptor;
    parseTags(descriptor, std::string(kDescriptor) + descriptorTags);
    JvmFile jvm(descriptor);
    return script.buildCommand(jvm);
  }

  // A file beside the launcher: setup/setup plus extension.
  void sibling(const std::string& extension, const std::string& content) {
    scratch_.makeFile("setup/setup" + extension, content);
  }
};

// The case called "every source" fills eight of the nine; the embedded archives, which would stand
// between archive.jar and two.jar, have a test of their own.
TEST_F(ClasspathTest, NineSourcesInTheirOrder) {
  struct {
    const char* name;
    std::function<void()> arrange;
    const char* command;
    const char* archive;
    std::string expected;
    const char* descriptorTags = "";
  } cases[] = {
      {"archive only", [] {}, "%CP%()", "\"C:\\A\\app.jar\"", "-cp \"C:\\A\\app.jar\""},
      {"prepended", [this] { context_.settings.classpathPrepend = "C:\\x.jar"; }, "%CP%()", "",
       "-cp \"C:\\x.jar\""},
      {".cp lines", [this] { sibling(".cp", "a.jar\r\n\n   b.jar  \n"); }, "%CP%()", "",
       "-cp a.jar;b.jar"},
      {"every source",
       [this] {
         context_.settings.classpathPrepend = "first.jar";
         context_.settings.classpathAppend = "last.jar";
         sibling(".cp1", "one.jar\n");
         sibling(".cp", "cp.jar\n");
         sibling(".cp2", "two.jar\n");
       },
       "%CP%(\"arg1\", \"arg2\")", "archive.jar",
       "-cp \"first.jar\";one.jar;jvm.jar;cp.jar;arg1;arg2;archive.jar;two.jar;\"last.jar\"",
       "JVM_CLASSPATH: jvm.jar\n"},
      {"variables afterwards", [] {}, "%CP%(\"@JVM_HOME@\\lib.jar\")", "%TEMP_DIR%()",
       "-cp C:\\JRE\\lib.jar;" + tempDir().str()},
  };
  for (const auto& c : cases) {
    // The cases share context_, so the options of the one before must be cleared; the sibling
    // files are deleted after each round for the same reason.
    context_.settings.classpathPrepend = String();
    context_.settings.classpathAppend = String();
    c.arrange();
    EXPECT_EQ(build(c.command, c.archive, c.descriptorTags).str(), c.expected) << c.name;
    for (const char* extension : {".cp1", ".cp", ".cp2"}) {
      (void)sys::deleteFile(scratch_.at(std::string("setup/setup") + extension));
    }
  }
}

TEST_F(ClasspathTest, NoEmptyEntryAndNoOptionWithoutAnEntry) {
  // An empty entry would put the working directory, the launcher's folder,
  // on the class path.
  struct {
    const char* prepend;
    const char* append;
    const char* archive;
    const char* expected;
  } cases[] = {
      {"", "", "", "[]"},
      {"  ", "\t", "", "[]"},
      {"", "", "app.jar", "[-cp app.jar]"},
      {"a b.jar", "", "", "[-cp \"a b.jar\"]"},
      {" p.jar ", "z.jar", "app.jar", "[-cp \" p.jar \";app.jar;\"z.jar\"]"},
  };
  for (const auto& c : cases) {
    context_.settings.classpathPrepend = c.prepend;
    context_.settings.classpathAppend = c.append;
    // The brackets make an empty result visible and would also show a -cp left without an entry.
    EXPECT_EQ(build("[%CP%()]", c.archive).str(), c.expected)
        << "[" << c.prepend << "] [" << c.append << "] [" << c.archive << "]";
  }
}

TEST_F(ClasspathTest, EmbeddedArchivesAreExtractedPerCall) {
  useLauncher({{"first", kClasspathArchive, 3, "lib1.jar"},
               {"other", kApplicationArchive, 6, "app.jar"},
               {"second", kClasspathArchive, 4, "lib2.jar"}},
              0);
  const String command = build("%CP%() %CP%()");
  ASSERT_EQ(tempDirs().size(), 2u);
  std::string entries;
  for (const std::string& directory : tempDirs()) {
    const String dir(directory.c_str());
    EXPECT_EQ(testing_support::readFile(joinPath(dir, "lib2.jar")), "second");
    // Overwritten in each round, so after the loop it holds the paths in the last directory, which
    // belong to the second call. app.jar is missing since its type is not kClasspathArchive.
    entries =
        "\"" + joinPath(dir, "lib1.jar").str() + "\";\"" + joinPath(dir, "lib2.jar").str() + "\"";
  }
  // Searching backwards with a leading blank finds the second -cp, which follows the blank between
  // the two calls.
  EXPECT_EQ(command.str().substr(command.str().rfind(" -cp ")), " -cp " + entries);

  // A command-text script of the JVM verification takes no payload archives.
  context_.removals.directories.clear();
  // Three quotes on either side leave one pair on the argument itself, so v.jar arrives quoted.
  LaunchScript verifier(context_, "%CP%(\"\"\"v.jar\"\"\")", true, false, payload_.get());
  TagFile descriptor;
  parseTags(descriptor, kDescriptor);
  JvmFile jvm(descriptor);
  EXPECT_EQ(verifier.buildCommand(jvm), "-cp \"v.jar\"");
  EXPECT_EQ(context_.removals.directories.count(), 0);
}

// The verification runs the verifier archive alone: none of the
// application's sources (options, files beside the launcher, payload
// archives), which can make a class path too long for a command line,
// only the JVM's own entries and the verifier's.
TEST_F(ClasspathTest, TheVerificationTakesNoneOfTheApplicationsSources) {
  useLauncher({{"lib", kClasspathArchive, 3, "lib.jar"}}, 0);
  context_.settings.classpathPrepend = "first.jar";
  context_.settings.classpathAppend = "last.jar";
  sibling(".cp1", "one.jar\n");
  sibling(".cp", "cp.jar\n");
  sibling(".cp2", "two.jar\n");
  (void)sys::removeEnvironment("TW_TEST_CP");
  // Emptied so that the count checked after the loop speaks of the verifier's builds alone.
  context_.removals.directories.clear();
  struct {
    const char* descriptorTags;
    const char* command;
    const char* variable;  // TW_TEST_CP afterwards; null: unset
  } cases[] = {
      {"", "-cp \"v.jar\" Verify", nullptr},
      {"JVM_CLASSPATH: jvm.jar\n", "-cp jvm.jar;\"v.jar\" Verify", nullptr},
      {"JVM_CLASSPATH: jvm.jar\nUSE_CP_ENV_VAR: 1\nCP_ENV_VAR: TW_TEST_CP\n", " Verify",
       "jvm.jar;v.jar"},
  };
  // The case with a variable stands last: the environment is not cleaned between rounds, and the
  // first two expect TW_TEST_CP to be unset.
  for (const auto& c : cases) {
    LaunchScript verifier(context_, "%CP%(\"\"\"v.jar\"\"\") Verify", true, false, payload_.get());
    TagFile descriptor;
    parseTags(descriptor, std::string(kDescriptor) + c.descriptorTags);
    JvmFile jvm(descriptor);
    // With a variable the call becomes empty text, so the blank before Verify is left at the
    // start, and v.jar loses its quotes on the way into the variable.
    EXPECT_EQ(verifier.buildCommand(jvm).str(), c.command) << c.descriptorTags;
    String value;
    EXPECT_EQ(sys::getEnvironment("TW_TEST_CP", value), c.variable != nullptr);
    if (c.variable) {
      EXPECT_EQ(value.str(), c.variable);
    }
  }
  EXPECT_EQ(context_.removals.directories.count(), 0) << "no payload archive was extracted";
  (void)sys::removeEnvironment("TW_TEST_CP");

  // The application's script of the same launcher takes them all.
  EXPECT_EQ(build("%CP%()", "", "").str().find("-cp \"first.jar\";one.jar;cp.jar;"), 0u);
}

TEST_F(ClasspathTest, ClasspathInAnEnvironmentVariable) {
  (void)sys::removeEnvironment("TW_TEST_CP");
  context_.settings.classpathPrepend = "p.jar";
  context_.settings.classpathAppend = "a.jar";
  const String command = build("java %CP%(\"\"\"arg.jar\"\"\") Main", "\"C:\\A\\app.jar\"",
                               "USE_CP_ENV_VAR: 1\nCP_ENV_VAR: TW_TEST_CP\n");
  EXPECT_EQ(command, "java  Main");
  String value;
  ASSERT_TRUE(sys::getEnvironment("TW_TEST_CP", value));
  // The entries lose their own quotes; the -cp:p and -cp:a ones keep theirs.
  EXPECT_EQ(value, "\"p.jar\";arg.jar;C:\\A\\app.jar;\"a.jar\"");
  EXPECT_NE(
      log_.text().find("Set env var TW_TEST_CP to \"p.jar\";arg.jar;C:\\A\\app.jar;\"a.jar\"\n\n"),
      std::string::npos)
      << log_.text();

  for (const char* flag : {"true", "yes", "0"}) {
    EXPECT_EQ(build("%CP%()", "", std::string("USE_CP_ENV_VAR: ") + flag + "\nCP_ENV_VAR: X\n"),
              "-cp \"p.jar\";\"a.jar\"")
        << flag;
  }
  // The two options still yield a class path here, but without a variable name it is dropped and
  // the call becomes empty text; the log carries the error.
  EXPECT_EQ(build("[%CP%()]", "", "USE_CP_ENV_VAR: 1\n"), "[]");
  EXPECT_NE(log_.text().find("ERROR: If USE_CP_ENV_VAR is set to 1 in the jvm file, then the jvm "
                             "file should also define CP_ENV_VAR."),
            std::string::npos);
}

// The token resolves to the class path gathered for the same command, even when the process
// already holds another value: with "old" set beforehand, the result is still app.jar.
TEST_F(ClasspathTest, TheEnvironmentPassSeesTheClasspathVariable) {
  for (bool setBefore : {false, true}) {
    if (setBefore) {
      (void)sys::setEnvironment("TW_TEST_CP", "old");
    } else {
      (void)sys::removeEnvironment("TW_TEST_CP");
    }
    EXPECT_EQ(build("java %CP%() [#TW_TEST_CP#] Main", "app.jar",
                    "USE_CP_ENV_VAR: 1\nCP_ENV_VAR: TW_TEST_CP\n")
                  .str(),
              "java  [app.jar] Main")
        << setBefore;
  }
}

// In both cases %CP% stands before the part that fails, so a variable written as soon as the class
// path is gathered would show up, either as one that should not exist or as "old" replaced. The
// second case fails while # tokens are resolved, so the change has to wait for that pass too.
TEST_F(ClasspathTest, AFailedCommandLeavesTheEnvironmentAlone) {
  (void)sys::setEnvironment("TW_SELF", "a #TW_SELF# b");
  struct {
    const char* command;
    const char* failure;
  } cases[] = {
      {"%CP%() %FOO%()", "Launch script error: Invalid function name (FOO)."},
      {"%CP%() #TW_SELF#", "Launch script error: The token #TW_SELF# refers to itself."},
  };
  for (const auto& c : cases) {
    for (bool setBefore : {false, true}) {
      if (setBefore) {
        (void)sys::setEnvironment("TW_TEST_CP", "old");
      } else {
        (void)sys::removeEnvironment("TW_TEST_CP");
      }
      EXPECT_EQ(
          failureOf([&] { build(c.command, "", "USE_CP_ENV_VAR: 1\nCP_ENV_VAR: TW_TEST_CP\n"); }),
          c.failure);
      String value;
      EXPECT_EQ(sys::getEnvironment("TW_TEST_CP", value), setBefore) << c.command;
      if (setBefore) {
        EXPECT_EQ(value, "old") << c.command;
      }
    }
  }
  (void)sys::removeEnvironment("TW_SELF");
  // The message is handed over together with the change, so a command that fails must not announce
  // it.
  EXPECT_EQ(log_.text().find("Set env var"), std::string::npos);
}

// A .sp line needs an equals sign: b is skipped, while c= gives a property with an empty value.
// Inside quotes a trailing backslash is doubled, because it would otherwise escape the closing
// quote. Lines of .ja are joined by a blank and not quoted, so one line may hold several options.
// REQ_JAVA_ARGS follows after a blank even when nothing stands before it.
TEST_F(ClasspathTest, PropertiesAndOptionsFromFilesBesideTheLauncher) {
  struct {
    const char* file;
    const char* content;
    const char* command;
    const char* descriptorTags;
    const char* expected;
  } cases[] = {
      {".sp", "a=1\nb\nc=\n", "[%RUNTIME_SYSTEMPROP%()]", "", "[-Da=1 -Dc=]"},
      // Name and value are not trimmed again, and each property stays one
      // argument: quoted when it holds a blank, a tab or a double quote.
      {".sp", "x = y\n", "[%RUNTIME_SYSTEMPROP%()]", "", "[\"-Dx = y\"]"},
      {".sp", "title=Q4 sales\nlevel=FINE\n", "[%RUNTIME_SYSTEMPROP%()]", "",
       "[\"-Dtitle=Q4 sales\" -Dlevel=FINE]"},
      {".sp", "say=a \"b\" c\n", "[%RUNTIME_SYSTEMPROP%()]", "", "[\"-Dsay=a \\\"b\\\" c\"]"},
      {".sp", "quote=\"\n", "[%RUNTIME_SYSTEMPROP%()]", "", "[\"-Dquote=\\\"\"]"},
      {".sp", "dir=C:\\My Apps\\\n", "[%RUNTIME_SYSTEMPROP%()]", "", "[\"-Ddir=C:\\My Apps\\\\\"]"},
      {".sp", "tab=a\tb\n", "[%RUNTIME_SYSTEMPROP%()]", "", "[\"-Dtab=a\tb\"]"},
      {".sp", "home=@JVM_HOME@\n", "[%RUNTIME_SYSTEMPROP%()]", "", "[-Dhome=C:\\JRE]"},
      {nullptr, nullptr, "[%RUNTIME_SYSTEMPROP%()]", "", "[]"},
      {".ja", "-Dhome=@JVM_HOME@\n\n-Xss1m -Xrs\n", "[%RUNTIME_JAVAARGS%()]", "",
       "[-Dhome=C:\\JRE -Xss1m -Xrs]"},
      {nullptr, nullptr, "[%RUNTIME_JAVAARGS%()]", "REQ_JAVA_ARGS: -Xrs\n", "[ -Xrs]"},
      {".ja", "-Xmx1g\n", "[%RUNTIME_JAVAARGS%()]", "REQ_JAVA_ARGS: -Xrs\n", "[-Xmx1g -Xrs]"},
  };
  for (const auto& c : cases) {
    // A null file stands for no sibling file at all, which holds because each round ends by
    // deleting both kinds.
    if (c.file) sibling(c.file, c.content);
    EXPECT_EQ(build(c.command, "", c.descriptorTags), c.expected)
        << c.command << " " << (c.content ? c.content : "");
    for (const char* extension : {".sp", ".ja"})
      (void)sys::deleteFile(scratch_.at(std::string("setup/setup") + extension));
  }
}

// The new extension replaces what follows the last dot, provided that the dot lies behind the last
// slash or backslash: s.d and a.b are folders and stay whole, and app.v2.exe loses .exe alone. A
// name without a folder, setup.exe, is kept entire and gets .cp1 added.
TEST_F(ClasspathTest, SiblingFilesLieBesideTheOriginalLauncher) {
  struct {
    const char* launcher;
    const char* expected;
  } cases[] = {
      {"D:\\s.d\\setup", "D:\\s.d\\setup.cp1"}, {"D:\\s\\setup.exe", "D:\\s\\setup.cp1"},
      {"/opt/a.b/setup", "/opt/a.b/setup.cp1"}, {"/opt/app.v2.exe", "/opt/app.v2.cp1"},
      {"setup.exe", "setup.exe.cp1"},
  };
  for (const auto& c : cases) {
    context_.settings.originalLauncherPath = c.launcher;
    EXPECT_EQ(siblingFile(context_.settings, ".cp1"), c.expected) << c.launcher;
  }

  // After "-tw:orig" the files beside the running copy are not read.
  scratch_.makeDir("media");
  scratch_.makeFile("media/setup.cp", "original.jar\n");
  sibling(".cp", "copy.jar\n");
  // Both folders now hold a .cp file with different entries, so the entry in the result tells
  // which folder was searched.
  context_.settings.originalLauncherPath = scratch_.at("media/setup.exe");
  context_.settings.originalLauncherGiven = true;
  EXPECT_EQ(build("%CP%()"), "-cp original.jar");
}

}  // namespace
}  // namespace tw
