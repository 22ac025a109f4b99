#include "core/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/testing/test_files.h"

namespace tw {
namespace {

std::string readFile(const std::string& path) {
  std::string text = testing_support::readFile(path);
  // Text mode writes CR LF on Windows; compare line contents only.
  std::string lines;
  for (char c : text) {
    if (c != '\r') lines += c;
  }
  return lines;
}

class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = testing::TempDir() + "tw_log_test_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    std::remove(path_.c_str());
    savedRunLog_ = runLogPath;
    savedSeparator_ = logSeparatorWritten;
    savedDebugLog_ = debugLogPath;
    logSeparatorWritten = false;
  }
  void TearDown() override {
    std::remove(path_.c_str());
    runLogPath = savedRunLog_;
    logSeparatorWritten = savedSeparator_;
    debugLogPath = savedDebugLog_;
  }

  std::string path_;
  String savedRunLog_;
  bool savedSeparator_ = false;
  String savedDebugLog_;
};

TEST_F(LogTest, SeparatorOnceThenPrefixedLines) {
  setLogFile(String(path_.c_str()));
  logMessage("plain", kLogPlain);
  logMessage(String("careful"), kLogWarning);
  logMessage("broken", kLogError);
  logMessage("level three", 3);
  EXPECT_EQ(readFile(path_),
            "------------------\nplain\nWARNING: careful\nERROR: broken\nlevel three\n");
}

TEST_F(LogTest, ChangingTheFileWritesNoSecondSeparator) {
  std::string second = path_ + ".2";
  std::remove(second.c_str());
  setLogFile(String(path_.c_str()));
  logMessage("first", kLogPlain);
  setLogFile(String(second.c_str()));
  logMessage("second", kLogPlain);
  EXPECT_EQ(readFile(second), "second\n");
  std::remove(second.c_str());
}

TEST_F(LogTest, EmptyPathTouchesNoFile) {
  setLogFile(String());
  logMessage("nowhere", kLogError);
  EXPECT_FALSE(logSeparatorWritten);
}

TEST_F(LogTest, MissingDirectoryIsSkippedLineByLine) {
  std::string missing = testing::TempDir() + "no_such_dir_for_tw/run.log";
  setLogFile(String(missing.c_str()));
  logMessage("lost", kLogPlain);
  logMessage("lost too", kLogError);
  EXPECT_FALSE(logSeparatorWritten);
  // A later usable file still gets the separator first.
  setLogFile(String(path_.c_str()));
  logMessage("found", kLogPlain);
  EXPECT_EQ(readFile(path_), "------------------\nfound\n");
}

TEST_F(LogTest, DebugLogWithAndWithoutLineBreak) {
  debugLogPath = String(path_.c_str());
  debugLog("a", false);
  debugLog(String("b"), true);
  debugLog("c", true);
  EXPECT_EQ(readFile(path_), "ab\nc\n");
  debugLogPath = String();
  debugLog("ignored", true);
  EXPECT_EQ(readFile(path_), "ab\nc\n");
}

}  // namespace
}  // namespace tw
