// LaunchScript::run with the Java stand-in of tests/support as the JVM.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "jvm/jvm_file.h"
#include "launch/launch_script.h"
#include "launch/testing/launch_support.h"
#include "platform/command_line.h"

namespace tw {
namespace {

using testing_support::failureOf;
using testing_support::parseTags;

// One run of the stand-in as its report tells it: every value of a key,
// in order.
using Report = std::map<std::string, std::vector<std::string>>;

std::string unescaped(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char next = text[++i];
      result += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::vector<Report> readReports(const String& path) {
  std::vector<Report> reports;
  std::string content = testing_support::readFile(path);
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    start = end + 1;
    if (line == "run") {
      reports.emplace_back();
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos || reports.empty()) continue;
    reports.back()[line.substr(0, equals)].push_back(unescaped(line.substr(equals + 1)));
  }
  return reports;
}

class LaunchRunTest : public testing_support::LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    home_ = scratch_.at("jre");
    program_ = testing_support::installStandIn(home_);
    ASSERT_FALSE(program_.empty());
    report_ = scratch_.at("report.txt");
    sys::setEnvironment("TW_STANDIN_REPORT", report_);
    sys::setEnvironment("TW_STANDIN_VARIABLES", "TW_WIZARD_A,TW_WIZARD_B");
    sys::removeEnvironment("TW_STANDIN_EXIT");
    descriptor_.setValue("JVM_HOME", home_);
  }
  void TearDown() override {
    sys::removeEnvironment("TW_STANDIN_REPORT");
    sys::removeEnvironment("TW_STANDIN_VARIABLES");
    LaunchTest::TearDown();
  }

  // A launch script that runs the stand-in with the class Main.
  std::unique_ptr<LaunchScript> script(const std::string& extraTags = "") {
    scriptTags_ = std::make_unique<TagFile>();
    parseTags(*scriptTags_, "COMMAND: \"\"\"" + program_.str() + "\"\" Main\"\n" + extraTags);
    return std::make_unique<LaunchScript>(context_, *scriptTags_, true, payload_.get());
  }

  Report lastReport() {
    std::vector<Report> reports = readReports(report_);
    return reports.empty() ? Report() : reports.back();
  }

  String home_;
  String program_;
  String report_;
  TagFile descriptor_;
  std::unique_ptr<TagFile> scriptTags_;
};

TEST_F(LaunchRunTest, RunsInTheLauncherDirectoryAndReturnsTheExitCode) {
  sys::setEnvironment("TW_STANDIN_EXIT", "3");
  sys::setEnvironment("TW_STANDIN_STDOUT", "out text");
  sys::setEnvironment("TW_STANDIN_STDERR", "err text");
  std::unique_ptr<LaunchScript> launch = script();
  JvmFile jvm(descriptor_);
  EXPECT_EQ(launch->run(jvm, nullptr, false), 3);
  sys::removeEnvironment("TW_STANDIN_STDOUT");
  sys::removeEnvironment("TW_STANDIN_STDERR");

  Report report = lastReport();
  ASSERT_EQ(report["cwd"].size(), 1u);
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
  const char* arguments[] = {"-debug", "say \"hi\"", "C:\\dir\\", "", "a\\\\\"b", "\t", "x\\y"};
  for (const char* argument : arguments) extra.append(String(argument));
  std::unique_ptr<LaunchScript> launch = script();
  JvmFile jvm(descriptor_);
  EXPECT_EQ(launch->run(jvm, &extra, false), 0);
  std::vector<std::string> expected(std::begin(arguments), std::end(arguments));
  EXPECT_EQ(lastReport()["arg"], expected);
  // Arguments without quotes or trailing backslashes are written plainly.
  EXPECT_NE(log_.text().find(" Main \"-debug\" \"say \\\"hi\\\"\" \"C:\\dir\\\\\""),
            std::string::npos)
      << log_.text();
}

TEST_F(LaunchRunTest, JavaHomeIsTheJvmHomeForTheChildOnly) {
  JvmFile jvm(descriptor_);
  for (bool setBefore : {true, false}) {
    if (setBefore) {
      sys::setEnvironment("JAVA_HOME", "before");
    } else {
      sys::removeEnvironment("JAVA_HOME");
    }
    script()->run(jvm, nullptr, false);
    EXPECT_EQ(lastReport()["env.JAVA_HOME"], std::vector<std::string>{home_.str()});
    String after;
    EXPECT_EQ(sys::getEnvironment("JAVA_HOME", after), setBefore);
    if (setBefore) {
      EXPECT_EQ(after, "before");
    }
  }
  descriptor_.removeTag("JVM_HOME");
  script()->run(jvm, nullptr, false);
  EXPECT_EQ(lastReport()["env.JAVA_HOME"], std::vector<std::string>{""});
}

TEST_F(LaunchRunTest, WorkingDirectoryCanBeTheCurrentOne) {
  std::unique_ptr<LaunchScript> launch = script("AUTO_SET_WORKING_DIR: 0\n");
  JvmFile jvm(descriptor_);
  launch->run(jvm, nullptr, false);
  EXPECT_NE(lastReport()["cwd"], std::vector<std::string>{scratch_.at("setup").str()});
  EXPECT_NE(log_.text().find(" Main in current working directory\n"), std::string::npos);
}

TEST_F(LaunchRunTest, WizardEnvironmentForLauncherKindsZeroAndTwo) {
  descriptor_.appendValue("SET_ENV_FOR_WIZARD", "  TW_WIZARD_A = b c  ");
  descriptor_.appendValue("SET_ENV_FOR_WIZARD", "TW_WIZARD_B");
  descriptor_.appendValue("SET_ENV_FOR_WIZARD", "TW_WIZARD_C=x=y");
  descriptor_.appendValue("SET_ENV_FOR_WIZARD", "   ");
  descriptor_.appendValue("SET_ENV_FOR_WIZARD", " = nameless");
  sys::setEnvironment("TW_STANDIN_VARIABLES", "TW_WIZARD_A,TW_WIZARD_B,TW_WIZARD_C");
  for (uint8_t kind : {0, 1, 2}) {
    useLauncher({}, kind);
    for (const char* name : {"TW_WIZARD_A", "TW_WIZARD_B", "TW_WIZARD_C"})
      sys::removeEnvironment(name);
    JvmFile jvm(descriptor_);
    script()->run(jvm, nullptr, false);
    Report report = lastReport();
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
  EXPECT_NE(log_.text().find("WARNING: The SET_ENV_FOR_WIZARD value = nameless names no "
                             "environment variable; it is skipped.\n"),
            std::string::npos)
      << log_.text();
}

TEST_F(LaunchRunTest, AConsoleRunCapturesAndLogsNothing) {
  sys::setEnvironment("TW_STANDIN_STDERR", "not captured");
  for (bool fromScript : {true, false}) {
    std::unique_ptr<LaunchScript> launch = script(fromScript ? "DISPLAY_CONSOLE: 1\n" : "");
    JvmFile jvm(descriptor_);
    EXPECT_EQ(launch->run(jvm, nullptr, !fromScript), 0);
    EXPECT_EQ(launch->standardError(), "");
  }
  sys::removeEnvironment("TW_STANDIN_STDERR");
  EXPECT_EQ(readReports(report_).size(), 2u);
  EXPECT_EQ(log_.text().find("Output from the launch script execution"), std::string::npos);
}

TEST_F(LaunchRunTest, FailuresLeaveTheEnvironmentAsItWas) {
  sys::setEnvironment("JAVA_HOME", "before");
  JvmFile jvm(descriptor_);
  // A malformed command fails before anything is logged or started.
  TagFile malformed;
  malformed.setValue("COMMAND", "java %FOO%()");
  EXPECT_EQ(failureOf([&] { LaunchScript(context_, malformed, true).run(jvm, nullptr, false); }),
            "Launch script error: Invalid function name (FOO).");
  EXPECT_FALSE(testing_support::exists(report_));
  EXPECT_EQ(log_.text().find("Executing"), std::string::npos);
  // A program that cannot be started: the failure passes through, and
  // JAVA_HOME is put back all the same.
  TagFile missing;
  missing.setValue("COMMAND", "\"" + joinPath(home_, "no-such-program") + "\"");
  EXPECT_EQ(failureOf([&] {
              LaunchScript(context_, missing, true).run(jvm, nullptr, false);
            }).rfind("CreateProcess failed  ==>  ", 0),
            0u);
  String value;
  ASSERT_TRUE(sys::getEnvironment("JAVA_HOME", value));
  EXPECT_EQ(value, "before");
}

}  // namespace
}  // namespace tw
