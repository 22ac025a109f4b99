// executeLaunchScript with the Java stand-in of tests/support as the JVM.
#include "launch/launch_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/paths.h"
#include "jvm/jvm_file.h"
#include "launch/launch_script.h"
#include "launch/testing/launch_support.h"
#include "launch/testing/standin_report.h"
#include "platform/command_line.h"
#include "process/child_process.h"

namespace tw {
namespace {

using testing_support::failureOf;
using testing_support::parseTags;

using testing_support::lastStandInReport;
using testing_support::readStandInReports;
using Report = testing_support::StandInReport;

class LaunchRunTest : public testing_support::LaunchTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the lines below already use scratch_.
    LaunchTest::SetUp();
    home_ = scratch_.at("jre");
    program_ = testing_support::installStandIn(home_);
    ASSERT_FALSE(program_.empty());
    report_ = scratch_.at("report.txt");
    (void)sys::setEnvironment("TW_STANDIN_REPORT", report_);
    (void)sys::setEnvironment("TW_STANDIN_VARIABLES", "TW_WIZARD_A,TW_WIZARD_B");
    (void)sys::removeEnvironment("TW_STANDIN_EXIT");
    // TW_STANDIN_EXIT was cleared above because a test may leave it set, and its exit code would
    // then carry over into the next test.
    descriptor_.setValue("JVM_HOME", home_);
  }
  void TearDown() override {
    (void)sys::removeEnvironment("TW_STANDIN_REPORT");
    (void)sys::removeEnvironment("TW_STANDIN_VARIABLES");
    LaunchTest::TearDown();
  }

  // A launch script that runs the stand-in with these arguments (the class
  // Main by default).
  std::unique_ptr<LaunchScript> script(const std::string& extraTags = "",
                                       const std::string& arguments = "Main") {
    scriptTags_ = std::make_unique<TagFile>();
    // The tag value stands in quotes and doubles those inside it, so the command becomes "program"
    // Main with only the program quoted. Quotes in arguments must be doubled by the caller too.
    parseTags(*scriptTags_,
              "COMMAND: \"\"\"" + program_.str() + "\"\" " + arguments + "\"\n" + extraTags);
    return std::make_unique<LaunchScript>(context_, *scriptTags_, true, payload_.get());
  }

  // Runs add to the report file instead of replacing it, so this gives the newest run; tests that
  // count runs read them all.
  Report lastReport() { return lastStandInReport(report_); }

  String home_;
  String program_;
  String report_;
  // A JvmFile made from this sees later changes to it: a tag removed after construction is gone
  // for the next run as well.
  TagFile descriptor_;
  std::unique_ptr<TagFile> scriptTags_;
};

// Covers the plain path: the exit code comes back unchanged, both streams land in the script's
// output, and the log holds the command before the output.
TEST_F(LaunchRunTest, RunsInTheLauncherDirectoryAndReturnsTheExitCode) {
  (void)sys::setEnvironment("TW_STANDIN_EXIT", "3");
  (void)sys::setEnvironment("TW_STANDIN_STDOUT", "out text");
  (void)sys::setEnvironment("TW_STANDIN_STDERR", "err text");
  std::unique_ptr<LaunchScript> launch = script();
  JvmFile jvm(descriptor_);
  EXPECT_EQ(executeLaunchScript(*launch, jvm, nullptr, false), 3);
  (void)sys::removeEnvironment("TW_STANDIN_STDOUT");
  (void)sys::removeEnvironment("TW_STANDIN_STDERR");

  Report report = lastReport();
  ASSERT_EQ(report["cwd"].size(), 1u);
  // The launcher of the fixture lies in the setup directory, so that is where the child must have
  // run.
  EXPECT_EQ(report["cwd"][0], scratch_.at("setup").str());
  EXPECT_EQ(report["class"], std::vector<std::string>{"Main"});
  EXPECT_EQ(launch->standardOutput(), "out text");
  EXPECT_EQ(launch->standardError(), "err text");
  const std::string command = "\"" + program_.str() + "\" Main";
  EXPECT_NE(log_.text().find("Executing launch script command: " + command +
                             " in working directory " + scratch_.at("setup").str() + "\n" +
                             "Output from the launch script execution\nStdOut:\nout text\n"
                             "ErrOut:\nerr text\n"),
            std::string::npos)
      << log_.text();
}

TEST_F(LaunchRunTest, ExtraArgumentsArriveIntact) {
  StringList extra;
  // Each text strains a quoting rule: inner quotes, a final backslash that would otherwise escape
  // the closing quote, an empty argument that must not vanish, backslashes right before a quote,
  // and a lone tab.
  const char* arguments[] = {"-debug", "say \"hi\"", "C:\\dir\\", "", "a\\\\\"b", "\t", "x\\y"};
  for (const char* argument : arguments) extra.append(String(argument));
  std::unique_ptr<LaunchScript> launch = script();
  JvmFile jvm(descriptor_);
  EXPECT_EQ(executeLaunchScript(*launch, jvm, &extra, false), 0);
  std::vector<std::string> expected(std::begin(arguments), std::end(arguments));
  EXPECT_EQ(lastReport()["arg"], expected);
  // Arguments without quotes or trailing backslashes are written plainly.
  EXPECT_NE(log_.text().find(" Main \"-debug\" \"say \\\"hi\\\"\" \"C:\\dir\\\\\""),
            std::string::npos)
      << log_.text();
}

// Runs with JAVA_HOME set and then unset beforehand, since putting back an absent variable means
// removing it, not leaving it empty.
TEST_F(LaunchRunTest, JavaHomeIsTheJvmHomeForTheChildOnly) {
  JvmFile jvm(descriptor_);
  for (bool setBefore : {true, false}) {
    if (setBefore) {
      (void)sys::setEnvironment("JAVA_HOME", "before");
    } else {
      (void)sys::removeEnvironment("JAVA_HOME");
    }
    executeLaunchScript(*script(), jvm, nullptr, false);
    EXPECT_EQ(lastReport()["env.JAVA_HOME"], std::vector<std::string>{home_.str()});
    String after;
    // getEnvironment tells whether the variable exists, so this also catches one left behind with
    // an empty value.
    EXPECT_EQ(sys::getEnvironment("JAVA_HOME", after), setBefore);
    if (setBefore) {
      EXPECT_EQ(after, "before");
    }
  }
  // Without the tag the child still gets JAVA_HOME, but empty. The last loop pass left the
  // variable unset, so the empty value can come only from the launcher.
  descriptor_.removeTag("JVM_HOME");
  executeLaunchScript(*script(), jvm, nullptr, false);
  EXPECT_EQ(lastReport()["env.JAVA_HOME"], std::vector<std::string>{""});
}

// The child's "out:N" bytes (tests/support/twchild.cpp): lines of
// nine-digit numbers.
std::string childPattern(size_t count) {
  std::string text;
  char line[16];
  for (unsigned number = 0; text.size() < count; ++number) {
    // Each line takes ten bytes, so a lost or repeated block shifts the numbers. The final resize
    // cuts inside a line: 17 bytes are one whole line and seven zeros of the next.
    std::snprintf(line, sizeof line, "%09u\n", number);
    text += line;
  }
  text.resize(count);
  return text;
}

// The captured output reaches the run log as the child wrote it, at the
// sizes where the capture's reads and its store's chunks begin and end.
TEST_F(LaunchRunTest, TheRunLogHoldsTheCapturedOutputAsWritten) {
  // The child program is looked for beside the test's own executable, so both must be built into
  // the same directory.
  const String child = directoryOf(sys::moduleFileName()) + String(1, sys::kPathSeparator) +
                       (sys::kPathSeparator == '\\' ? "twchild.exe" : "twchild");
  const uint32_t chunk = ChunkedText::kChunkSize;
  // Besides nothing and one byte, the sizes sit just below, at and just above a chunk, and the
  // last one fills three chunks and begins a fourth.
  const uint32_t sizes[] = {0, 1, 4096, chunk - 1, chunk, chunk + 1, 3 * chunk + 17};
  for (const uint32_t size : sizes) {
    SCOPED_TRACE(size);
    TagFile tags;
    // The error stream gets its own short length, 46 bytes when the output has 4096, so that from
    // that size on swapped streams would show.
    const std::string steps = "out:" + std::to_string(size) + " err:" + std::to_string(size % 50);
    parseTags(tags, "COMMAND: \"\"\"" + child.str() + "\"\" " + steps + "\"\n");
    LaunchScript launch(context_, tags, true, payload_.get());
    JvmFile jvm(descriptor_);
    ASSERT_EQ(executeLaunchScript(launch, jvm, nullptr, false), 0);
    // The log adds a line break after each message; at size 0 an empty line therefore follows each
    // heading.
    const std::string expected = "Output from the launch script execution\nStdOut:\n" +
                                 childPattern(size) + "\nErrOut:\n" + childPattern(size % 50) +
                                 "\n";
    const std::string text = log_.text();
    ASSERT_GE(text.size(), expected.size());
    // Only the end of the log is compared, because the runs of earlier sizes stand before it.
    // Comparing to a bool keeps a failure from printing the whole text.
    EXPECT_TRUE(text.compare(text.size() - expected.size(), expected.size(), expected) == 0)
        << "the log ends otherwise";
  }
}

TEST_F(LaunchRunTest, WorkingDirectoryCanBeTheCurrentOne) {
  // The stand-in started without a working directory reports the test's
  // own current directory, which is not the launcher's.
  ChildOptions direct;
  direct.capture = true;
  ASSERT_EQ(runChild(String("\"" + program_.str() + "\" Main"), direct), 0);
  const std::vector<std::string> current = lastReport()["cwd"];
  ASSERT_EQ(current.size(), 1u);
  // If the test itself ran in the launcher's directory, the two settings could not be told apart
  // and the check below would prove nothing.
  ASSERT_NE(current[0], scratch_.at("setup").str());

  std::unique_ptr<LaunchScript> launch = script("AUTO_SET_WORKING_DIR: 0\n");
  JvmFile jvm(descriptor_);
  executeLaunchScript(*launch, jvm, nullptr, false);
  EXPECT_EQ(lastReport()["cwd"], current);
  // The log must name the current directory too, since its wording follows the same flag that
  // chooses the directory.
  EXPECT_NE(log_.text().find(" Main in current working directory\n"), std::string::npos);
}

TEST_F(LaunchRunTest, AClassPathVariableThatCannotBeSetIsSkippedWithAWarning) {
  // No system takes a variable name with "=" after its first character.
  descriptor_.setValue("USE_CP_ENV_VAR", "1");
  // The name holds a "=" on purpose: setting it fails, and the loop checks that TW_CP, the part
  // before the "=", is not set by mistake.
  descriptor_.setValue("CP_ENV_VAR", "TW_CP=X");
  (void)sys::setEnvironment("TW_STANDIN_VARIABLES", "TW_CP");
  for (bool setBefore : {false, true}) {
    SCOPED_TRACE(setBefore);
    if (setBefore) {
      (void)sys::setEnvironment("TW_CP", "before");
    } else {
      (void)sys::removeEnvironment("TW_CP");
    }
    // CP is called without arguments here. With USE_CP_ENV_VAR set, the class path is meant for
    // the variable and leaves no option in the command.
    std::unique_ptr<LaunchScript> launch = script("", "%CP%() Main");
    JvmFile jvm(descriptor_);
    EXPECT_EQ(executeLaunchScript(*launch, jvm, nullptr, false), 0);
    // The child ran with the class path nowhere and the environment as it was.
    Report report = lastReport();
    EXPECT_EQ(report["class"], std::vector<std::string>{"Main"});
    // An empty list shows that the class path did not fall back to a command line option when the
    // variable failed.
    EXPECT_EQ(report["option"], std::vector<std::string>{});
    String value;
    EXPECT_EQ(sys::getEnvironment("TW_CP", value), setBefore);
    if (setBefore) {
      EXPECT_EQ(value, "before");
      EXPECT_EQ(report["env.TW_CP"], std::vector<std::string>{"before"});
    } else {
      // The report keeps unset variables under a key of their own, which tells an absent TW_CP
      // from an empty one.
      EXPECT_EQ(report.count("env.TW_CP"), 0u);
      EXPECT_EQ(report["unset.TW_CP"], std::vector<std::string>{""});
    }
  }
  (void)sys::removeEnvironment("TW_CP");
  EXPECT_NE(log_.text().find("WARNING: Unable to set the environment variable TW_CP=X.\n"),
            std::string::npos)
      << log_.text();
  // buildCommand logs the line of a variable only after setting it, so the failed one must leave
  // no such line.
  EXPECT_EQ(log_.text().find("Set env var"), std::string::npos) << log_.text();
}

TEST_F(LaunchRunTest, WizardEnvironmentForLauncherKindsZeroAndTwo) {
  // The five values cover blanks around name and value, a name without "=", a second "=" inside
  // the value, a blank setting, and a setting without a name.
  descriptor_.appendValue("SET_ENV_FOR_WIZARD", "  TW_WIZARD_A = b c  ");
  descriptor_.appendValue("SET_ENV_FOR_WIZARD", "TW_WIZARD_B");
  descriptor_.appendValue("SET_ENV_FOR_WIZARD", "TW_WIZARD_C=x=y");
  descriptor_.appendValue("SET_ENV_FOR_WIZARD", "   ");
  descriptor_.appendValue("SET_ENV_FOR_WIZARD", " = nameless");
  (void)sys::setEnvironment("TW_STANDIN_VARIABLES", "TW_WIZARD_A,TW_WIZARD_B,TW_WIZARD_C");
  for (uint8_t kind : {0, 1, 2}) {
    useLauncher({}, kind);
    // These variables outlive a run, so without this the child of kind 1 would inherit those set
    // for kind 0 and the count below would not be 0.
    for (const char* name : {"TW_WIZARD_A", "TW_WIZARD_B", "TW_WIZARD_C"})
      (void)sys::removeEnvironment(name);
    JvmFile jvm(descriptor_);
    executeLaunchScript(*script(), jvm, nullptr, false);
    Report report = lastReport();
    // Kind 1 gets none of the variables; the counts are added so that one check covers all three.
    if (kind == 1) {
      EXPECT_EQ(report.count("env.TW_WIZARD_A") + report.count("env.TW_WIZARD_B") +
                    report.count("env.TW_WIZARD_C"),
                0u);
      continue;
    }
    EXPECT_EQ(report["env.TW_WIZARD_A"], std::vector<std::string>{"b c"}) << int(kind);
    EXPECT_EQ(report["env.TW_WIZARD_B"], std::vector<std::string>{""}) << int(kind);
    EXPECT_EQ(report["env.TW_WIZARD_C"], std::vector<std::string>{"x=y"}) << int(kind);
    String value;
    EXPECT_TRUE(sys::getEnvironment("TW_WIZARD_A", value));  // only JAVA_HOME is put back
  }
  // The warning quotes the setting after trimming, hence "= nameless" without its leading blank.
  EXPECT_NE(log_.text().find("WARNING: The SET_ENV_FOR_WIZARD value = nameless names no "
                             "environment variable; it is skipped.\n"),
            std::string::npos)
      << log_.text();
}

TEST_F(LaunchRunTest, AConsoleRunCapturesAndLogsNothing) {
  (void)sys::setEnvironment("TW_STANDIN_STDERR", "not captured");
  // The console is asked for once by the script's tag and once by the caller's flag; either alone
  // must turn capturing off, although the script was made with capture on.
  for (bool fromScript : {true, false}) {
    std::unique_ptr<LaunchScript> launch = script(fromScript ? "DISPLAY_CONSOLE: 1\n" : "");
    JvmFile jvm(descriptor_);
    EXPECT_EQ(executeLaunchScript(*launch, jvm, nullptr, !fromScript), 0);
    EXPECT_EQ(launch->standardError(), "");
  }
  (void)sys::removeEnvironment("TW_STANDIN_STDERR");
  // Two reports prove that both children ran, so the empty output is not merely the result of a
  // failed start.
  EXPECT_EQ(readStandInReports(report_).size(), 2u);
  EXPECT_EQ(log_.text().find("Output from the launch script execution"), std::string::npos);
}

// A class path too long for the system's command line reaches a JVM of
// Java 9 or later whole, through an argument file that the JVM reads; a
// Java 8 JVM, which reads none, is not started.
TEST_F(LaunchRunTest, ALongClassPathGoesThroughAnArgumentFileFromJava9On) {
  const char separator = testing_support::kWindows ? ';' : ':';
  std::string classpath;
  // The 6000 entries come to 178889 characters, beyond the 32767 of a Windows command line and the
  // 128 KiB that Linux usually allows a single argument.
  for (int i = 0; i < 6000; ++i) {
    if (i > 0) classpath += separator;
    classpath += "/opt/app/lib/library-" + std::to_string(i) + ".jar";
  }
  // The tag doubles the quotes of "-Dtw.q=a \"b\"" (Windows quoting).
  const std::string arguments = "-cp " + classpath + " \"\"-Dtw.q=a \\\"\"b\\\"\"\"\" Main";
  for (const char* version : {"11.0.2", "1.8.0_292"}) {
    SCOPED_TRACE(version);
    scratch_.makeFile("jre/standin.properties", std::string("java.version=") + version + "\n");
    // knownJavaVersion falls back to this release file when the run context holds no reported
    // version, so the file is rewritten for each pass.
    scratch_.makeFile("jre/release", std::string("JAVA_VERSION=\"") + version + "\"\n");
    std::unique_ptr<LaunchScript> launch = script("", arguments);
    JvmFile jvm(descriptor_);
    // The Java 11 pass has already written a report when Java 8 has its turn, so the check
    // compares counts instead of expecting no file.
    const size_t runsBefore = readStandInReports(report_).size();
    if (std::string(version).rfind("1.", 0) == 0) {  // Java 8
      // rfind with position 0 can match only at the start, so a result of 0 means that the message
      // begins with this text.
      EXPECT_EQ(failureOf([&] {
                  executeLaunchScript(*launch, jvm, nullptr, false);
                }).rfind("The Java command is too long to start: ", 0),
                0u);
      EXPECT_EQ(readStandInReports(report_).size(), runsBefore) << "nothing was started";
      continue;
    }
    ASSERT_EQ(executeLaunchScript(*launch, jvm, nullptr, false), 0);
    Report report = lastReport();
    // The options must arrive as if given directly: the class path whole, and the property with
    // its blank and inner quotes intact.
    EXPECT_EQ(report["option"], (std::vector<std::string>{"-cp " + classpath, "-Dtw.q=a \"b\""}));
    EXPECT_EQ(report["class"], std::vector<std::string>{"Main"});
    ASSERT_EQ(report["argfile"].size(), 1u);
    const std::string file = report["argfile"][0];
    // The file must lie in the directory last entered for removal, which ties its clean-up to that
    // of the run.
    EXPECT_EQ(file, joinPath(context_.removals.directories.last(), "java.args").str());
    // Elsewhere than on Windows the file must be readable and writable by its owner alone.
    if (!testing_support::kWindows) {
      EXPECT_EQ(report["argfile.mode"], std::vector<std::string>{"600"});
    }
  }
}

TEST_F(LaunchRunTest, FailuresLeaveTheEnvironmentAsItWas) {
  (void)sys::setEnvironment("JAVA_HOME", "before");
  JvmFile jvm(descriptor_);
  // A malformed command fails before anything is logged or started.
  TagFile malformed;
  // FOO is not in the function table, so the failure comes from buildCommand, before
  // executeLaunchScript touches JAVA_HOME.
  malformed.setValue("COMMAND", "java %FOO%()");
  EXPECT_EQ(failureOf([&] {
              LaunchScript script(context_, malformed, true);
              executeLaunchScript(script, jvm, nullptr, false);
            }),
            "Launch script error: Invalid function name (FOO).");
  // No report file means that no child ran; the missing log line shows that the command was not
  // even announced.
  EXPECT_FALSE(testing_support::exists(report_));
  EXPECT_EQ(log_.text().find("Executing"), std::string::npos);
  // A program that cannot be started: the failure passes through, and
  // JAVA_HOME is put back all the same.
  TagFile missing;
  // setValue stores the text directly, so the quotes are single here, unlike in the parsed tags of
  // script().
  missing.setValue("COMMAND", "\"" + joinPath(home_, "no-such-program") + "\"");
  EXPECT_EQ(failureOf([&] {
              LaunchScript script(context_, missing, true);
              executeLaunchScript(script, jvm, nullptr, false);
            }).rfind("CreateProcess failed  ==>  ", 0),
            0u);
  String value;
  // This run failed inside runChild, when JAVA_HOME already held the JVM home; only the scoped
  // restore can bring "before" back.
  ASSERT_TRUE(sys::getEnvironment("JAVA_HOME", value));
  EXPECT_EQ(value, "before");
}

}  // namespace
}  // namespace tw
