// The status interface: the one way the launcher's parts reach the user
// (status lines, progress, messages and the prompt). StatusDisplay is what
// receives the calls; the ui... functions hand them to the display of the
// run (RunContext::display). The launcher gives its run the shell's
// (shell/status_line_display.h); a run without one does nothing on these
// calls, which is what tests and tools want.
//
// The user sees a main message (what the launcher is doing, chosen by a
// phase) and a detail message (what it is looking at).
#ifndef TW_CORE_STATUS_DISPLAY_H_
#define TW_CORE_STATUS_DISPLAY_H_

#include <cstdint>

#include "base/string.h"

namespace tw {

// Phases of the main message, the argument of uiShowPhase.
enum Phase : uint32_t {
  kPhaseInitialising = 0,
  kPhaseSearching = 1,
  kPhaseNotFound = 2,
  kPhaseRunning = 3,
  kPhasePreparing = 4,
};

// Kinds of detail message, the argument of uiSetDetail.
enum DetailKind : int32_t {
  kDetailNone = 0,
  kDetailSearching = 1,  // "Searching for <argument>"
  kDetailScanning = 2,   // the disk scan; the argument is kept but not shown
  kDetailVerifying = 3,  // "Verifying <argument>"
};

struct DetailState {
  int32_t kind = kDetailNone;
  String argument;
};

// Receives the status calls. Every operation does nothing by default.
class StatusDisplay {
 public:
  virtual ~StatusDisplay() = default;

  virtual void showPhase(uint32_t /*phase*/) {}
  virtual void setDetail(int32_t /*kind*/, const String& /*argument*/) {}
  virtual void step(int32_t /*count*/) {}
  virtual void setProgress(int32_t /*value*/) {}
  virtual void showProgress() {}
  virtual void hideProgress(int32_t /*seconds*/) {}
  virtual void showMessage(const String& /*text*/) {}
  // A message about a run that fails; where there is no place of its own
  // for it, it is a plain message.
  virtual void showError(const String& text) { showMessage(text); }
  // The message of a run that found no JVM, with the address where Java is
  // to be had (empty when there is none); where there is no button to open
  // it, the message of a failing run.
  virtual void showNoJvm(const String& text, const String& /*downloadAddress*/) { showError(text); }
  virtual void setTitle(const String& /*title*/) {}
  virtual String askDirectory() { return String(); }
  // The detail message now shown, for StatusSaver.
  virtual DetailState detail() const { return DetailState(); }
};

// One progress step stands for this many bytes extracted or captured.
inline constexpr uint32_t kProgressBlockBytes = 61439;

class RunContext;

// The phase's text becomes the main message (a phase above 4 clears it).
void uiShowPhase(RunContext& context, uint32_t phase);
// Sets or clears the detail message; kinds 1 and 3 need an argument.
void uiSetDetail(RunContext& context, int32_t kind, const String& argument);
// Progress steps, and the progress value.
void uiStep(RunContext& context, int32_t count);
void uiSetProgress(RunContext& context, int32_t value);
// Shows the progress display (hidden in silent mode); hides it.
void uiShowProgress(RunContext& context);
void uiHideProgress(RunContext& context, int32_t seconds);
// A plain message (the console writes it to standard output).
void uiShowMessage(RunContext& context, const String& text);
// The message of a run, or of an action, that fails: what went wrong or was
// not found (the console writes it to standard error).
void uiShowError(RunContext& context, const String& text);
// The message of a run that found no JVM, with the download address.
void uiShowNoJvm(RunContext& context, const String& text, const String& downloadAddress);
// Sets the application's title, silent or not.
void uiSetTitle(RunContext& context, const String& title);
// Asks the user for a directory; empty in silent mode.
String uiAskDirectory(RunContext& context);

// Restores the detail message when it goes out of scope: records the detail
// kind and argument when made, and shows them again (or clears the detail
// when none was set) when destroyed.
class StatusSaver {
 public:
  explicit StatusSaver(RunContext& context);
  ~StatusSaver();
  StatusSaver(const StatusSaver&) = delete;
  StatusSaver& operator=(const StatusSaver&) = delete;

 private:
  RunContext& context_;
  DetailState saved_;
};

}  // namespace tw

#endif  // TW_CORE_STATUS_DISPLAY_H_
