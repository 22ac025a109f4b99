// Files of unit tests: paths of their own in the test directory, whole-file
// reads and writes, and a run log captured while a test runs.
#ifndef TW_CORE_TESTING_TEST_FILES_H_
#define TW_CORE_TESTING_TEST_FILES_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/string.h"
#include "core/log.h"
#include "core/run_context.h"

namespace tw::testing_support {

// A path in the test directory that no other test uses, so that tests may
// run at the same time.
inline std::string tempPath(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string prefix = std::string(test->test_suite_name()) + "_" + test->name();
  for (char& c : prefix) {
    if (c == '/') c = '_';
  }
  return ::testing::TempDir() + "tw_" + prefix + "_" + name;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

// A text file's lines as written on Linux: CR LF line ends become LF.
inline std::string readTextFile(const std::string& path) {
  std::string text;
  for (char c : readFile(path)) {
    if (c != '\r') text += c;
  }
  return text;
}

// Points the run log at a fresh file while it lives.
class RunLogCapture {
 public:
  explicit RunLogCapture(RunContext& context) : context_(context), path_(tempPath("run.log")) {
    std::remove(path_.c_str());
    setLogFile(context_, String(path_.c_str()));
    context_.log.separatorWritten = false;
  }
  ~RunLogCapture() {
    setLogFile(context_, String());
    std::remove(path_.c_str());
  }
  RunLogCapture(const RunLogCapture&) = delete;
  RunLogCapture& operator=(const RunLogCapture&) = delete;

  std::string text() const { return readTextFile(path_); }
  bool exists() const { return fileExists(path_); }

 private:
  RunContext& context_;
  std::string path_;
};

}  // namespace tw::testing_support

#endif  // TW_CORE_TESTING_TEST_FILES_H_
