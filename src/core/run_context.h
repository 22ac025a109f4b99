// The state of one launcher run: the settings the options and the system
// decided, where its log lines go, where its status calls go, what the
// end-of-run removal deletes, the instructions' variables, the Java versions
// the verified JVMs reported and the own launcher file's kind byte. The entry
// point makes one context and hands it down by reference to everything
// that reads or changes that state; a unit test makes its own, so no test
// sees what another left behind. What belongs to the shell (the file index
// and the run configuration) is in the shell's LauncherRun beside it.
#ifndef TW_CORE_RUN_CONTEXT_H_
#define TW_CORE_RUN_CONTEXT_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "base/string_list.h"
#include "core/log.h"
#include "core/run_settings.h"
#include "core/status_display.h"

namespace tw {

// What the end-of-run removal deletes: the directories and the files the
// run made (files/temp_area.h), in the order they were made.
struct RemovalLists {
  StringList directories;
  StringList files;
};

// The instructions' variables S1 ... S10 and N1 ... N5
// (instructions/variables.h reads and writes them). A string variable
// marked in paths holds a path of the machine, which the expansion inserts
// as data.
struct InstructionVariables {
  static constexpr int32_t kStringCount = 10;
  static constexpr int32_t kNumberCount = 5;
  String strings[kStringCount];
  bool paths[kStringCount] = {};
  int32_t numbers[kNumberCount] = {};
};

// The java.version that each JVM home reported to the verifier during the
// run (a home verified again replaces its value), for the launch, which
// writes options into an argument file only for a JVM that reads one.
class ReportedJavaVersions {
 public:
  void record(const String& home, const String& version) {
    for (auto& [known, value] : versions_) {
      if (known == home) {
        value = version;
        return;
      }
    }
    versions_.emplace_back(home, version);
  }
  // Empty when the home reported none.
  String of(const String& home) const {
    for (const auto& [known, value] : versions_) {
      if (known == home) return value;
    }
    return String();
  }

 private:
  std::vector<std::pair<String, String>> versions_;  // home, version
};

class RunContext {
 public:
  RunContext() = default;
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  RunSettings settings;
  Log log;
  RemovalLists removals;
  InstructionVariables variables;
  ReportedJavaVersions javaVersions;

  // The kind byte of the run's own launcher file once read (a file that
  // cannot be read has kind -1).
  static constexpr int32_t kKindUnread = -2;
  int32_t launcherKind = kKindUnread;

  // The display the run's status calls reach: the one set (not owned), or
  // one that does nothing.
  StatusDisplay& display() { return installedDisplay_ ? *installedDisplay_ : silentDisplay_; }
  void setDisplay(StatusDisplay* display) { installedDisplay_ = display; }

 private:
  StatusDisplay silentDisplay_;
  StatusDisplay* installedDisplay_ = nullptr;
};

}  // namespace tw

#endif  // TW_CORE_RUN_CONTEXT_H_
