// A status display for unit tests below the shell: the display of the
// given run while it lives, it counts progress steps and keeps the messages shown and what
// was asked of the progress display.
#ifndef TW_CORE_TESTING_RECORDING_STATUS_H_
#define TW_CORE_TESTING_RECORDING_STATUS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/run_context.h"
#include "core/status_display.h"

namespace tw::testing_support {

class RecordingStatus : public StatusDisplay {
 public:
  explicit RecordingStatus(RunContext& context) : context_(context) { context.setDisplay(this); }
  ~RecordingStatus() override { context_.setDisplay(nullptr); }
  RecordingStatus(const RecordingStatus&) = delete;
  RecordingStatus& operator=(const RecordingStatus&) = delete;

  void showPhase(uint32_t phase) override { phases.push_back(phase); }
  void step(int32_t count) override { steps += count; }
  void setProgress(int32_t value) override { progress.push_back(value); }
  void showProgress() override { progressDisplay.push_back("show"); }
  void hideProgress(int32_t seconds) override {
    progressDisplay.push_back("hide:" + std::to_string(seconds));
  }
  void showMessage(const String& text) override { messages.push_back(text.str()); }
  void showError(const String& text) override { errors.push_back(text.str()); }
  void setTitle(const String& text) override { title = text.str(); }
  void setDetail(int32_t kind, const String& argument) override {
    detail_.kind = kind;
    detail_.argument = argument;
    details.push_back(std::to_string(kind) + ":" + argument.str());
  }
  DetailState detail() const override { return detail_; }
  String askDirectory() override {
    ++directoryQuestions;
    return String(directoryAnswer.c_str());
  }

  std::vector<uint32_t> phases;
  int32_t steps = 0;
  std::vector<int32_t> progress;
  std::vector<std::string> progressDisplay;  // "show", "hide:<seconds>"
  std::vector<std::string> messages;
  std::vector<std::string> errors;  // the messages of a failing run
  std::vector<std::string> details;
  std::string title;
  std::string directoryAnswer;  // what askDirectory answers
  int32_t directoryQuestions = 0;

 private:
  RunContext& context_;
  DetailState detail_;
};

}  // namespace tw::testing_support

#endif  // TW_CORE_TESTING_RECORDING_STATUS_H_
