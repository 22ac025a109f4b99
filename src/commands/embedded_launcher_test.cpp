#include "commands/embedded_launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/testing/launch_support.h"
#include "platform/command_line.h"

namespace tw {
namespace {

TEST(EmbeddedLauncherCommandTest, TheStartedLauncherReadsEveryArgumentBackUnchanged) {
  const std::vector<std::string> arguments = {
      "plain",         "two words",  "ends in a backslash\\",
      "C:\\dir\\",     "say \"hi\"", "",
      "\\\\server\\x", "-tw:log",    "run log.txt"};
  StringList list;
  for (const std::string& argument : arguments) list.append(String(argument.c_str()));
  const String command =
      embeddedLauncherCommand("C:\\My Temp\\LRE1.TMP\\inner.exe", "D:\\setup dir\\setup.exe", list);

  StringList read;
  sys::splitCommandLine(command, read);
  ASSERT_EQ(read.count(), static_cast<int32_t>(arguments.size()) + 3) << command.str();
  EXPECT_EQ(read.at(0), "C:\\My Temp\\LRE1.TMP\\inner.exe");
  EXPECT_EQ(read.at(1), "-tw:orig");
  EXPECT_EQ(read.at(2), "D:\\setup dir\\setup.exe");
  for (size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(read.at(3 + i).str(), arguments[i]);
  EXPECT_EQ(command.find("\"C:\\My Temp\\LRE1.TMP\\inner.exe\" -tw:orig "), 0u) << command.str();
}

class ExecuteLauncherTest : public testing_support::LaunchTest {};

TEST_F(ExecuteLauncherTest, APositionWithoutAnEmbeddedLauncherStartsNothing) {
  useLauncher({{"java -version", kJvmInstaller, 0, "setup.exe"},
               {"not a launcher", kApplicationArchive, 1, "app.jar"}},
              0);
  for (int32_t position : {1, 2, -1}) {
    SCOPED_TRACE(position);
    testing_support::RunLogCapture log{context_};
    executeLauncherCommand(context_, *payload_, position);
    EXPECT_NE(log.text().find("ERROR: Unable to execute the embedded launcher."),
              std::string::npos);
  }
  EXPECT_TRUE(tempDirs().empty());
}

TEST_F(ExecuteLauncherTest, AnEntryThatIsNoProgramFailsAndItsDirectoryIsRemovedLater) {
  useLauncher({{"just text", kEmbeddedLauncher, 3, "inner.exe"}}, 0);
  EXPECT_NE(testing_support::failureOf([&] { executeLauncherCommand(context_, *payload_, 0); }),
            "no failure");
  EXPECT_EQ(tempDirs().size(), 1u) << "still recorded for the end-of-run removal";
}

}  // namespace
}  // namespace tw
