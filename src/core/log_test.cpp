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
  }
  void TearDown() override { std::remove(path_.c_str()); }

  RunContext context_;
  std::string path_;
};

TEST_F(LogTest, SeparatorOnceThenPrefixedLines) {
  setLogFile(context_, String(path_.c_str()));
  logMessage(context_, "plain", kLogPlain);
  logMessage(context_, String("careful"), kLogWarning);
  logMessage(context_, "broken", kLogError);
  logMessage(context_, "level three", 3);
  EXPECT_EQ(readFile(path_),
            "------------------\nplain\nWARNING: careful\nERROR: broken\nlevel three\n");
}

// A long text is written chunk by chunk where it lies: the file gets the
// very bytes that the same text as one String gives (line breaks as the
// text mode writes them), with the separator and the level's prefix.
TEST_F(LogTest, AChunkedTextGivesTheBytesOfTheSameLineAsOneString) {
  const uint32_t chunk = ChunkedText::kChunkSize;
  const uint32_t sizes[] = {0, 1, chunk, 2 * chunk + 5};
  const std::string asString = path_ + ".string";
  for (const uint32_t size : sizes) {
    SCOPED_TRACE(size);
    std::string line(size, 'x');
    for (uint32_t i = 0; i < size; ++i)
      line[i] = i % 41 == 40 ? '\n' : static_cast<char>('a' + i % 26);
    ChunkedText text;
    text.append(line.data(), size);
    for (const int level : {kLogWarning, kLogPlain}) {
      std::remove(path_.c_str());
      std::remove(asString.c_str());
      RunContext chunked;
      setLogFile(chunked, String(path_.c_str()));
      logMessage(chunked, text, level);
      EXPECT_TRUE(chunked.log.separatorWritten);
      RunContext whole;
      setLogFile(whole, String(asString.c_str()));
      logMessage(whole, String(line), level);
      EXPECT_TRUE(testing_support::readFile(path_) == testing_support::readFile(asString));
      EXPECT_TRUE(readFile(path_) == "------------------\n" +
                                         std::string(level == kLogWarning ? "WARNING: " : "") +
                                         line + "\n");
    }
  }
  std::remove(asString.c_str());
}

TEST_F(LogTest, ChangingTheFileWritesNoSecondSeparator) {
  std::string second = path_ + ".2";
  std::remove(second.c_str());
  setLogFile(context_, String(path_.c_str()));
  logMessage(context_, "first", kLogPlain);
  setLogFile(context_, String(second.c_str()));
  logMessage(context_, "second", kLogPlain);
  EXPECT_EQ(readFile(second), "second\n");
  std::remove(second.c_str());
}

TEST_F(LogTest, EmptyPathTouchesNoFile) {
  setLogFile(context_, String());
  logMessage(context_, "nowhere", kLogError);
  EXPECT_FALSE(context_.log.separatorWritten);
}

TEST_F(LogTest, MissingDirectoryIsSkippedLineByLine) {
  std::string missing = testing::TempDir() + "no_such_dir_for_tw/run.log";
  setLogFile(context_, String(missing.c_str()));
  logMessage(context_, "lost", kLogPlain);
  logMessage(context_, "lost too", kLogError);
  EXPECT_FALSE(context_.log.separatorWritten);
  // A later usable file still gets the separator first.
  setLogFile(context_, String(path_.c_str()));
  logMessage(context_, "found", kLogPlain);
  EXPECT_EQ(readFile(path_), "------------------\nfound\n");
}

TEST_F(LogTest, DebugLogWithAndWithoutLineBreak) {
  context_.log.debugLogPath = String(path_.c_str());
  debugLog(context_, "a", false);
  debugLog(context_, String("b"), true);
  debugLog(context_, "c", true);
  EXPECT_EQ(readFile(path_), "ab\nc\n");
  context_.log.debugLogPath = String();
  debugLog(context_, "ignored", true);
  EXPECT_EQ(readFile(path_), "ab\nc\n");
}

}  // namespace
}  // namespace tw
