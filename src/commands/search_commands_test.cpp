// FIND_JVM and VERIFY with the Java stand-in as the JVM (see
// discovery/testing/search_support.h).
#include "commands/search_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "commands/testing/command_support.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "core/message_text.h"
#include "instructions/variables.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using testing_support::failureOf;
using testing_support::kOtherJvm;
using testing_support::kSeparator;
using testing_support::kStandinExe;
using testing_support::readTextFile;

const char kInvalidHive[] =
    "Invalid hive (HKLM) specified in platform hint (\\HKLM\\SOFTWARE\\JavaHome).";

class SearchCommandsTest : public testing_support::CommandTest {
 protected:
  // Variables as a FIND_JVM before this one would have left them.
  void leaveOldResults() {
    setNumberVariable(context_, 1, 1);
    setStringVariable(context_, 1, "old home");
    setStringVariable(context_, 2, "old file");
  }

  bool removedAtTheEnd(const String& file) const {
    for (int32_t i = 0; i < context_.removals.files.count(); ++i) {
      if (context_.removals.files.at(i) == file) return true;
    }
    return false;
  }
};

TEST_F(SearchCommandsTest, FindJvmHandsTheHomeAndTheMatchedJvmFileOn) {
  const String home = standinHome("setup/jre");
  searchDescriptor("PATH_HINT: jre\n");
  leaveOldResults();
  findJvmCommand(*search_, true, true);

  EXPECT_EQ(getNumberVariable(context_, 1), 1);
  EXPECT_EQ(getStringVariable(context_, 1), home);
  const String file = getStringVariable(context_, 2);
  EXPECT_EQ(TagFile(file).value("JVM_HOME", 0), home);
  EXPECT_EQ(TagFile(file).value("JVM_FILE", 0), file);
  EXPECT_EQ(TagFile(file).value("JVM_TEMP", 0), "1") << "found beside the launcher";
  EXPECT_TRUE(removedAtTheEnd(file));
  EXPECT_TRUE(logHas("Finding a JVM\n"));
  EXPECT_TRUE(
      logHas("Matching JVM home is " + home.str() + "\nMatching JVM file is " + file.str() + "\n"));
  EXPECT_EQ(status_.phases, std::vector<uint32_t>{kPhaseSearching});
  EXPECT_EQ(status_.progressDisplay, std::vector<std::string>{"show"});
  EXPECT_TRUE(status_.messages.empty());
  EXPECT_TRUE(status_.errors.empty());
}

TEST_F(SearchCommandsTest, FindJvmReportsAJvmNotFound) {
  const std::string advice = messageForCode(kMessageNoSuitableJvm).str();
  for (bool showFailureMessage : {false, true}) {
    SCOPED_TRACE(showFailureMessage);
    testing_support::RecordingStatus status{context_};
    testing_support::RunLogCapture log{context_};
    searchDescriptor("PATH_HINT: nowhere\n");
    leaveOldResults();
    findJvmCommand(*search_, false, showFailureMessage);

    EXPECT_EQ(getNumberVariable(context_, 1), 0);
    EXPECT_EQ(getStringVariable(context_, 1), "");
    EXPECT_EQ(getStringVariable(context_, 2), "");
    EXPECT_NE(log.text().find("\n" + advice + "\n"), std::string::npos) << "a plain log line";
    EXPECT_TRUE(status.messages.empty());
    EXPECT_EQ(status.errors,
              showFailureMessage ? std::vector<std::string>{advice} : std::vector<std::string>{});
    EXPECT_EQ(status.progressDisplay, std::vector<std::string>{"hide:0"});
  }
}

// The launch script's own text replaces the advice and is shown as the
// message of a failing run.
TEST_F(SearchCommandsTest, FindJvmShowsTheApplicationsOwnMessageAsAnError) {
  const std::string own = "Sales needs Java 11 or newer. Get Java from https://example.com/";
  for (bool showFailureMessage : {false, true}) {
    SCOPED_TRACE(showFailureMessage);
    testing_support::RecordingStatus status{context_};
    testing_support::RunLogCapture log{context_};
    searchDescriptor("PATH_HINT: nowhere\n");
    leaveOldResults();
    findJvmCommand(*search_, false, showFailureMessage, String(own.c_str()));
    EXPECT_EQ(getNumberVariable(context_, 1), 0);
    EXPECT_NE(log.text().find("\n" + own + "\n"), std::string::npos);
    EXPECT_EQ(log.text().find(messageForCode(kMessageNoSuitableJvm).str()), std::string::npos);
    EXPECT_TRUE(status.messages.empty());
    EXPECT_EQ(status.errors,
              showFailureMessage ? std::vector<std::string>{own} : std::vector<std::string>{});
  }
}

TEST_F(SearchCommandsTest, AFailingSearchIsReportedBehindTheAdviceAndThrownOn) {
  const std::string advice = messageForCode(kMessageNoSuitableJvm).str();
  for (bool showFailureMessage : {false, true}) {
    SCOPED_TRACE(showFailureMessage);
    testing_support::RecordingStatus status{context_};
    testing_support::RunLogCapture log{context_};
    searchDescriptor("PLATFORM_HINT: \\HKLM\\SOFTWARE\\JavaHome\n");
    leaveOldResults();
    EXPECT_EQ(failureOf([&] { findJvmCommand(*search_, false, showFailureMessage); }),
              kInvalidHive);
    const std::string reported = advice + " " + kInvalidHive;
    EXPECT_NE(log.text().find("ERROR: " + reported), std::string::npos) << log.text();
    EXPECT_TRUE(status.messages.empty());
    EXPECT_EQ(status.errors,
              showFailureMessage ? std::vector<std::string>{reported} : std::vector<std::string>{});
    EXPECT_EQ(getNumberVariable(context_, 1), 0);
    EXPECT_EQ(getStringVariable(context_, 2), "");
  }
}

TEST_F(SearchCommandsTest, AFailureOfTheTempAreaIsThrownOnWithoutTheAdvice) {
  const std::string advice = messageForCode(kMessageNoSuitableJvm).str();
  standinHome("setup/jre");
  searchDescriptor("PATH_HINT: jre\n");
  testing_support::RecordingStatus status{context_};
  testing_support::RunLogCapture log{context_};
  // The matched-JVM file of the JVM found gets no name.
  sys::test_hooks::InjectedFailure noName(sys::test_hooks::Operation::kTempFileName,
                                          sys::kErrorDiskFull);
  EXPECT_EQ(failureOf([&] { findJvmCommand(*search_, false, true); }),
            "GetTempFileName failed  ==>  " + systemErrorText(sys::kErrorDiskFull).str());
  EXPECT_GT(noName.failures(), 0u);
  EXPECT_EQ(log.text().find(advice), std::string::npos) << log.text();
  EXPECT_TRUE(status.messages.empty()) << "the run driver reports it";
  EXPECT_TRUE(status.errors.empty()) << "the run driver reports it";
  EXPECT_EQ(getNumberVariable(context_, 1), 0);
}

// The files of the run's temporary directory that hold bytes, and the
// fresh names of files being written there that were left behind.
std::vector<std::string> writtenOrLeftFiles(const String& directory) {
  std::vector<std::string> found;
  sys::DirectoryListing listing;
  sys::DirectoryEntry entry;
  for (sys::Result next = listing.open(joinPath(directory, "*"), entry); next.ok();
       next = listing.next(entry)) {
    if (entry.attributes & sys::kAttributeDirectory) continue;
    const std::string name = entry.name.str();
    const bool fresh = name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
    if (entry.sizeLow > 0 || fresh) found.push_back(name);
  }
  return found;
}

// A full disk may cut the matched-JVM file at any line: LAUNCH would read
// another home or another program from what is left. FIND_JVM fails with
// the disk message instead, as a failure of the temporary area, and leaves
// no results and no file with bytes in it for a LAUNCH to read.
TEST_F(SearchCommandsTest, AMatchedJvmFileCutShortAtAnyLineFailsTheSearch) {
  standinHome("setup/jre");
  searchDescriptor("PATH_HINT: jre\nNOTES:\n  one\n  two\n/:\nJVM_ARGS: -Xmx64m\n");
  setLogFile(context_, String());  // the log's writes would count too
  const String temp = context_.settings.tempDirOption;
  uint32_t lines = 0;
  {
    sys::test_hooks::InjectedFailure counting(sys::test_hooks::Operation::kFileWrite,
                                              sys::kErrorDiskFull, 0);
    findJvmCommand(*search_, false, false);
    lines = counting.calls();
  }
  const std::string whole = readTextFile(getStringVariable(context_, 2).str());
  ASSERT_EQ(lines, static_cast<uint32_t>(std::count(whole.begin(), whole.end(), '\n'))) << whole;
  ASSERT_GE(lines, 10u) << whole;
  (void)sys::deleteFile(getStringVariable(context_, 2));

  const std::string diskMessage =
      messageForCode(kMessageWriteFile).str() + "28" + messageForCode(kMessageDiskSpace).str();
  for (uint32_t line = 0; line < lines; ++line) {
    SCOPED_TRACE("cut before line " + std::to_string(line + 1));
    leaveOldResults();
    sys::test_hooks::InjectedFailure full(sys::test_hooks::Operation::kFileWrite,
                                          sys::kErrorDiskFull, 1, line);
    bool tempAreaFailure = false;
    try {
      findJvmCommand(*search_, false, true);
    } catch (const TempAreaException& failure) {
      tempAreaFailure = true;
      EXPECT_EQ(failure.message().str(), diskMessage);
    }
    EXPECT_TRUE(tempAreaFailure);
    EXPECT_EQ(full.failures(), 1u);
    EXPECT_EQ(getNumberVariable(context_, 1), 0);
    EXPECT_EQ(getStringVariable(context_, 2), "");
    EXPECT_EQ(writtenOrLeftFiles(temp), std::vector<std::string>{});
  }
}

// VERIFY on a launcher whose payload holds descriptors and a launch script.
class VerifyCommandTest : public SearchCommandsTest {
 protected:
  // An embedded descriptor of id 3 with the text and the stand-in's
  // executable and class path tags.
  void useDescriptors(const std::string& text, bool parseTagFiles = true) {
    const std::string descriptor =
        text + "JVM_EXE: " + kStandinExe +
        "\nCLASSPATH: \"-cp \"\nCLASSPATH_SEPARATOR: " + (testing_support::kWindows ? ";" : ":") +
        "\n";
    useLauncher({{descriptor, kJvmDescriptorFile, 3, "own.jvm"},
                 {"COMMAND: x\n", kLaunchScriptFile, 4, "launch.txt"}},
                0);
    if (!parseTagFiles) {
      payload_ = std::make_unique<FileIndex>();
      payload_->readIndexOf(context_, launcher_, false);
    }
  }
  void verify(bool showProgress, bool showFailureMessage, int32_t id) {
    verifyCommand(*payload_, *search_, showProgress, showFailureMessage, id);
  }
};

TEST_F(VerifyCommandTest, AnIdThatNamesNoReadableDescriptorFails) {
  const struct {
    int32_t id;
    bool parsed;
    const char* failure;
  } cases[] = {
      {7, true, "Cannot verify jvm file at index 7 because it does not exist."},
      {-1, true, "Cannot verify jvm file at index -1 because it does not exist."},
      {4, true,
       "To verify a JVM, use an index of a jvm file. The index passed in was 4 which corresponds "
       "to the file named launch.txt"},
      {3, false, "The jvm file with file id 3 could not be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    useDescriptors("JVM_HOME: x\n", c.parsed);
    setNumberVariable(context_, 1, 1);
    EXPECT_EQ(failureOf([&] { verify(false, true, c.id); }), c.failure);
  }
}

TEST_F(VerifyCommandTest, WithoutAUserJavaHomeTheDescriptorsOwnHomeIsVerified) {
  const String home = standinHome("jvms/own");
  const String userHome = standinHome("jvms/user");
  const std::string properties = "JVM_PROPERTIES: java.version=1.8...\n";
  const struct {
    std::string descriptor;
    String userJavaHome;
    int32_t found;
    String verifiedHome;
  } cases[] = {
      {properties + "JVM_HOME: " + home.str() + "\n", String(), 1, home},
      {properties + "JVM_HOME: " + home.str() + "\n", userHome, 1, userHome},
      // Its own home needs the properties; a home the user names does not.
      {"JVM_HOME: " + home.str() + "\n", String(), 0, String()},
      {"JVM_HOME: " + home.str() + "\n", userHome, 1, userHome},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptor + " user: " + c.userJavaHome.str());
    testing_support::RunLogCapture log{context_};
    useDescriptors(c.descriptor);
    context_.settings.userJavaHome = c.userJavaHome;
    context_.variables = InstructionVariables();
    verify(false, false, 3);
    EXPECT_EQ(getNumberVariable(context_, 1), c.found);
    EXPECT_EQ(getStringVariable(context_, 1).str(), c.verifiedHome.str());
    const std::string text = log.text();
    if (c.found) {
      EXPECT_NE(text.find("After VERIFY, the jvm home is " + c.verifiedHome.str() + "\n"),
                std::string::npos);
    } else {
      EXPECT_NE(text.find("WARNING: Unable to verify own.jvm because the JVM_PROPERTIES tag was "
                          "not specified."),
                std::string::npos);
      EXPECT_NE(text.find("In VERIFY, the jvm is invalid.\n"), std::string::npos);
    }
  }
}

TEST_F(VerifyCommandTest, AnInvalidJvmIsShownOnRequest) {
  const String wrong = standinHome("jvms/wrong", kOtherJvm);
  const std::string invalid = messageForCode(kMessageInvalidJvm).str();
  for (bool showFailureMessage : {false, true}) {
    SCOPED_TRACE(showFailureMessage);
    testing_support::RecordingStatus status{context_};
    useDescriptors("JVM_HOME: " + wrong.str() + "\nJVM_PROPERTIES: java.version=1.8...\n");
    verify(false, showFailureMessage, 3);
    EXPECT_EQ(getNumberVariable(context_, 1), 0);
    EXPECT_TRUE(status.messages.empty());
    EXPECT_EQ(status.errors,
              showFailureMessage ? std::vector<std::string>{invalid} : std::vector<std::string>{});
  }
}

TEST_F(VerifyCommandTest, ProgressShowsTheSearchPhaseAndTheDescriptor) {
  const String home = standinHome("jvms/own");
  const struct {
    bool showProgress;
    std::vector<uint32_t> phases;
    std::vector<std::string> display;
    std::vector<std::string> details;
  } cases[] = {
      // The check sets the detail line and puts the one before back.
      {false, {}, {"hide:0"}, {"3:Own JVM", "0:"}},
      {true, {kPhaseSearching}, {"show"}, {"3:Own JVM", "3:Own JVM", "3:Own JVM"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.showProgress);
    testing_support::RecordingStatus status{context_};
    useDescriptors("DESC: Own JVM\nJVM_HOME: " + home.str() +
                   "\nJVM_PROPERTIES: java.version=1.8...\n");
    verify(c.showProgress, false, 3);
    EXPECT_EQ(getNumberVariable(context_, 1), 1);
    EXPECT_EQ(status.phases, c.phases);
    EXPECT_EQ(status.progressDisplay, c.display);
    EXPECT_EQ(status.details, c.details);
  }
}

TEST_F(SearchCommandsTest, AHomeWithoutTheExecutableIsNoJvm) {
  const String empty = makeDirs("jvms/empty");
  TagFile& descriptor = this->descriptor("DESC: Test JVM\n");
  setNumberVariable(context_, 1, 1);
  verifyJvmCommand(*search_, false, false, descriptor, empty);
  EXPECT_EQ(getNumberVariable(context_, 1), 0);
  EXPECT_TRUE(logHas(empty.str() + kSeparator + kStandinExe + " does not exist"));
  EXPECT_TRUE(logHas("In VERIFY, the jvm is invalid."));
}

}  // namespace
}  // namespace tw
