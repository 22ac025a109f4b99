// Files of unit tests: paths of their own in the test directory, whole-file
// reads and writes, and a run log captured while a test runs.
#ifndef TW_CORE_TESTING_TEST_FILES_H_
#define TW_CORE_TESTING_TEST_FILES_H_

#include <gtest/gtest.h>

#include <string>

#include "base/string.h"
#include "core/log.h"
#include "core/run_context.h"
#include "platform/system.h"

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

// The whole file, binary, created or emptied; nothing when it cannot be made.
inline void writeFile(const std::string& path, const std::string& bytes) {
  sys::File out;
  if (!out.replace(String(path)).ok()) return;
  (void)out.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  (void)out.close();
}

// The whole file; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::string content;
  sys::File in;
  if (!in.openForReading(String(path)).ok()) return content;
  char buffer[4096];
  uint32_t count = 0;
  while (in.read(buffer, sizeof buffer, count).ok() && count > 0) content.append(buffer, count);
  return content;
}

// Whether the file can be opened for reading.
inline bool fileExists(const std::string& path) {
  sys::File in;
  return in.openForReading(String(path)).ok();
}

// A text file's lines as written on Linux: CR LF line ends become LF.
inline std::string readTextFile(const std::string& path) {
  std::string text;
  for (char c : readFile(path)) {
    if (c != '\r') text += c;
  }
  return text;
}

// Points the context's run log at a fresh file while it lives.
class RunLogCapture {
 public:
  explicit RunLogCapture(RunContext& context) : context_(context), path_(tempPath("run.log")) {
    (void)sys::deleteFile(String(path_));
    setLogFile(context_, String(path_.c_str()));
    context_.log.separatorWritten = false;
  }
  ~RunLogCapture() {
    setLogFile(context_, String());
    (void)sys::deleteFile(String(path_));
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
