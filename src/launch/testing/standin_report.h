// The reports that the Java stand-in of tests/support appends to the file
// TW_STANDIN_REPORT names: one per run, the line "run" and then lines
// "key=value" (cwd, cmdline, argv, option, class, arg, env.NAME, unset.NAME),
// with backslash, LF and CR escaped as \\, \n and \r.
#ifndef TW_LAUNCH_TESTING_STANDIN_REPORT_H_
#define TW_LAUNCH_TESTING_STANDIN_REPORT_H_

#include <map>
#include <string>
#include <vector>

#include "base/string.h"
#include "core/testing/scratch_directory.h"

namespace tw::testing_support {

// One run of the stand-in: every value of a key, unescaped, in order.
using StandInReport = std::map<std::string, std::vector<std::string>>;

inline std::string unescapedReportValue(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      result += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Every run recorded in the file at path, oldest first; none when the file
// is missing.
inline std::vector<StandInReport> readStandInReports(const String& path) {
  std::vector<StandInReport> reports;
  const std::string content = readFile(path);
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(start, end - start);
    start = end + 1;
    if (line == "run") {
      reports.emplace_back();
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos || reports.empty()) continue;
    reports.back()[line.substr(0, equals)].push_back(unescapedReportValue(line.substr(equals + 1)));
  }
  return reports;
}

// The last run recorded at path, or an empty report.
inline StandInReport lastStandInReport(const String& path) {
  std::vector<StandInReport> reports = readStandInReports(path);
  return reports.empty() ? StandInReport() : reports.back();
}

}  // namespace tw::testing_support

#endif  // TW_LAUNCH_TESTING_STANDIN_REPORT_H_
