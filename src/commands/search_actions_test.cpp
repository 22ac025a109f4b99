// The answers of SEARCH, SEARCH_ALL and VERIFY_JVM on standard output, with
// the Java stand-in as the JVM (see discovery/testing/search_support.h).
#include "commands/search_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/testing/command_support.h"
#include "core/message_codes.h"
#include "files/removal.h"
#include "files/temp_area.h"

namespace tw {
namespace {

using testing_support::failureOf;
using testing_support::kOtherJvm;

// The lines an action wrote to standard output.
template <typename Action>
std::vector<std::string> answerOf(Action action) {
  testing::internal::CaptureStdout();
  action();
  const std::string text = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  // Splits at newlines: "1\r\nhome\n" gives "1" and "home". Empty output gives no lines at all,
  // and a last line without a newline still counts.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Drops the carriage return of a CRLF line end, so the same expectations hold on each
    // platform.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // When no newline was left, end is the text's size and this step ends the loop.
    start = end + 1;
  }
  return lines;
}

class SearchActionsTest : public testing_support::CommandTest {};

TEST_F(SearchActionsTest, SearchAnswersTheHomeAndAFileThatOutlivesTheRun) {
  const String home = standinHome("setup/jre");
  searchDescriptor("PATH_HINT: jre\n");
  const std::vector<std::string> answer = answerOf([&] { searchAction(*search_, false, false); });
  ASSERT_EQ(answer.size(), 3u);
  EXPECT_EQ(answer[0], "1");
  EXPECT_EQ(answer[1], home.str());
  // Does the clean-up of temporary files. The answered file has to survive it, because
  // searchAction took it off the list.
  removeTempFiles(context_);
  EXPECT_EQ(TagFile(String(answer[2].c_str())).value("JVM_HOME", 0), home);
}

TEST_F(SearchActionsTest, SearchWithoutAMatchAnswersZeroAndAFailureNothing) {
  // An empty answer differs from "0": the first descriptor finds no JVM, while the second makes
  // the search itself fail, and then not one line is written.
  const struct {
    const char* descriptor;
    std::vector<std::string> answer;
  } cases[] = {
      {"PATH_HINT: nowhere\n", {"0"}},
      {"PLATFORM_HINT: \\HKLM\\SOFTWARE\\JavaHome\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptor);
    searchDescriptor(c.descriptor);
    EXPECT_EQ(answerOf([&] { searchAction(*search_, false, false); }), c.answer);
    // A new search keeps the first case's descriptor out of the second. The verifier settings
    // belong to the search object, so they are given again.
    search_ = std::make_unique<JvmSearch>(context_, payload_.get(), machine_);
    search_->setVerifier("\"x\"", "\"Verify\"");
  }
}

// A check that fails in a way the search does not know.
class FailingCheck : public CandidateCheck {
 public:
  // With standard set, check throws a std::runtime_error, otherwise an int. The int has no
  // exception base class, so only a catch-all handler stops both.
  explicit FailingCheck(bool standard) : standard_(standard) {}
  std::unique_ptr<MatchedJvm> check(JvmFile&, const String&, CandidateOrigin) override {
    if (standard_) throw std::runtime_error("out of handles");
    throw 42;
  }

 private:
  bool standard_;
};

TEST_F(SearchActionsTest, AnUnexpectedFailureOfTheSearchIsLoggedAndAnswersNothing) {
  for (bool standard : {true, false}) {
    SCOPED_TRACE(standard);
    testing_support::RunLogCapture log{context_};
    FailingCheck failing(standard);
    search_ = std::make_unique<JvmSearch>(context_, payload_.get(), machine_, failing);
    searchDescriptor("DESC: Test JVM\n");
    context_.settings.userJavaHome = scratch_.at("user");
    EXPECT_EQ(answerOf([&] { searchAction(*search_, false, false); }), std::vector<std::string>{});
    // The log line is the same for both kinds and leaves out the text "out of handles".
    EXPECT_NE(log.text().find("ERROR: Unexpected failure in search.\n"), std::string::npos)
        << log.text();
    // The search was built with failing, a local of this loop, so it is destroyed before that
    // local goes out of scope.
    search_.reset();
  }
}

TEST_F(SearchActionsTest, SearchAllAnswersEveryHomeWithItsOwnFile) {
  const String root = testDrive("c");
  standinHome("c/one/jre");
  standinHome("c/two/jre");
  // The descriptor does not accept this JVM, which is why three homes give a count of 2.
  standinHome("c/three/jre", kOtherJvm);
  const std::string sep = testing_support::kSeparator;
  const std::string first = root.str() + sep + "one" + sep + "jre";
  const std::string second = root.str() + sep + "two" + sep + "jre";
  searchDescriptor("DESC: Test JVM\n");

  const std::vector<std::string> answer =
      answerOf([&] { searchAllAction(*search_, false, false); });
  // One line for the count and two for each of the two JVMs.
  ASSERT_EQ(answer.size(), 5u);
  EXPECT_EQ(answer[0], "2");
  // The scan lists each directory in the system's order.
  std::vector<std::string> homes = {answer[1], answer[3]};
  std::sort(homes.begin(), homes.end());
  EXPECT_EQ(homes, (std::vector<std::string>{first, second}));
  removeTempFiles(context_);
  // Each file is compared with the home answered just before it, so the check holds in either scan
  // order and fails if files and homes are mixed up.
  EXPECT_EQ(TagFile(String(answer[2].c_str())).value("JVM_HOME", 0).str(), answer[1]);
  EXPECT_EQ(TagFile(String(answer[4].c_str())).value("JVM_HOME", 0).str(), answer[3]);
  EXPECT_TRUE(logHas("Finding all matching JVMs\n"));
}

TEST_F(SearchActionsTest, AFailingSearchAllAnswersZeroAndSaysWhy) {
  // The scan stays out of the base temporary directory, which is missing.
  testDrive("c");
  context_.settings.tempDirOption = scratch_.at("missing");
  // Takes the reason from the function that fails, so the expected text follows its wording.
  const std::string reason = failureOf([this] { baseTempDir(context_); });
  const std::string text = messageForCode(kMessageSearchAll).str() + reason;
  for (bool showFailMessage : {false, true}) {
    SCOPED_TRACE(showFailMessage);
    // Status and log are recorded afresh in each pass; otherwise the error shown or logged in one
    // pass could be counted in the other.
    testing_support::RecordingStatus status{context_};
    testing_support::RunLogCapture log{context_};
    searchDescriptor("DESC: Test JVM\n");
    // Progress is asked for in both passes, so the searching phase is recorded even though the
    // search fails. Only the error display depends on showFailMessage.
    EXPECT_EQ(answerOf([&] { searchAllAction(*search_, true, showFailMessage); }),
              std::vector<std::string>{"0"});
    EXPECT_NE(log.text().find("ERROR: " + text), std::string::npos) << log.text();
    EXPECT_TRUE(status.messages.empty());
    EXPECT_EQ(status.errors,
              showFailMessage ? std::vector<std::string>{text} : std::vector<std::string>{});
    EXPECT_EQ(status.phases, std::vector<uint32_t>{kPhaseSearching});
  }
}

TEST_F(SearchActionsTest, VerifyJvmAnswersOneOrZero) {
  const String accepted = standinHome("jvms/accepted");
  const String other = standinHome("jvms/other", kOtherJvm);
  const String empty = makeDirs("jvms/empty");
  const String file = scratch_.makeFile(
      "test.jvm", std::string("JVM_EXE: ") + testing_support::kStandinExe +
                      "\nJVM_PROPERTIES: java.version=1.8...\nCLASSPATH: \"-cp \"\n");
  // A JVM that fits the descriptor, one that does not, and a directory with no JVM in it. The last
  // two give the same "0".
  const struct {
    String home;
    const char* answer;
  } cases[] = {{accepted, "1"}, {other, "0"}, {empty, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home.str());
    EXPECT_EQ(answerOf([&] { verifyJvmAction(*search_, false, false, file, c.home); }),
              std::vector<std::string>{c.answer});
  }
}

TEST_F(SearchActionsTest, VerifyJvmWithAnUnreadableDescriptorFailsBeforeAnswering) {
  const String missing = scratch_.at("missing.jvm");
  const String malformed = scratch_.makeFile("malformed.jvm", "no colon here\n");
  // This JVM would be accepted, so the descriptor file alone causes the failure.
  const String home = standinHome("jvms/accepted");
  // The first file fails when it is opened, the second when its text is parsed.
  const struct {
    String file;
    std::string failure;
  } cases[] = {
      {missing, "Unable to load input file: " + missing.str()},
      {malformed, "Syntax error in " + malformed.str() +
                      " at line 1 ==> Missing colon at the end of the tag name."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.str());
    std::string failure;
    EXPECT_EQ(answerOf([&] {
                // failureOf sits inside answerOf and takes the exception there, so the capture
                // ends normally and the empty output can be checked together with the message.
                failure = failureOf([&] { verifyJvmAction(*search_, false, false, c.file, home); });
              }),
              std::vector<std::string>{});
    EXPECT_EQ(failure, c.failure);
  }
}

}  // namespace
}  // namespace tw
