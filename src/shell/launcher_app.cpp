#include "shell/launcher_app.h"

#include <vector>

#include "base/exceptions.h"
#include "base/numbers.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "core/message_text.h"
#include "core/status_display.h"
#include "files/removal.h"
#include "payload/file_layout.h"
#include "shell/argument_list.h"
#include "shell/run_driver.h"

namespace tw {

namespace {

// Runs the end-of-run removal however the run ends; a failure of the
// removal itself must not replace the run's result.
class EndOfRunGuard {
 public:
  explicit EndOfRunGuard(RunContext& context) : context_(context) {}
  EndOfRunGuard(const EndOfRunGuard&) = delete;
  EndOfRunGuard& operator=(const EndOfRunGuard&) = delete;
  ~EndOfRunGuard() {
    try {
      removeTempFiles(context_);
    } catch (...) {
    }
  }

 private:
  RunContext& context_;
};

bool isWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int readConsoleByte(void*) { return sys::consoleReadByte(); }

}  // namespace

int32_t ConsoleLauncher::run() { return runFromCommandLine(context_, *this); }

int32_t runFromCommandLine(RunContext& context, LauncherApp& app) {
  ArgumentList arguments;
  if (!arguments.parseCommandLine(context.settings) || arguments.count() == 0) return -1;

  String launcher = sys::moduleFileName();
  StringList args;
  for (int32_t i = 1; i < arguments.count(); ++i) args.append(String(arguments.argument(i)));

  EndOfRunGuard cleanup(context);
  RunResult outcome;
  try {
    outcome = runLauncher(context, args, launcher, app.instanceGate(), app.splashScreen());
  } catch (const RunInterrupted& interrupted) {
    // The child it waited for has ended; the guard removes the files.
    const String status = decimal(interrupted.exitStatus());
    logMessage(context, "The run was interrupted; it ends with exit status " + status + ".",
               kLogError);
    uiShowError(context, messageForCode(kMessageCanceled));
    return static_cast<int32_t>(interrupted.exitStatus());
  }
  if (showsLaunchErrorOutput(outcome.exitValue, ownLauncherKind(context),
                             outcome.launchErrorOutput)) {
    app.showError(outcome.launchErrorOutput);  // shown in silent mode too
  }
  return outcome.exitValue;
}

bool showsLaunchErrorOutput(int32_t exitValue, int32_t kind, const String& errorOutput) {
  // Launchers of kinds 0 and 2 report an exit value of 1000 themselves.
  bool reportedByLauncher = exitValue == 1000 && (kind == 0 || kind == 2);
  return exitValue != 0 && !reportedByLauncher && !errorOutput.empty();
}

void ConsoleLauncher::printLine(const String& text) {
  sys::consoleWrite(text.cStr(), text.length());
  sys::consoleWrite("\n", 1);
  atLineStart_ = true;
  dotsOpen_ = false;
}

void ConsoleLauncher::endLineIfNeeded() {
  if (!atLineStart_) printLine(String());
}

void ConsoleLauncher::printDot() {
  if (progressValue_ > 0 && progressValue_ % kDotsPerLine == 0) {
    printLine(".");
    return;
  }
  sys::consoleWrite(".", 1);
  atLineStart_ = false;
  dotsOpen_ = true;
}

void ConsoleLauncher::showStatus(const String& text) {
  endLineIfNeeded();
  printLine(text);
}

void ConsoleLauncher::showStatusDetail(const String& /*mainText*/, const String& detailText) {
  endLineIfNeeded();
  printLine(detailText);
}

// The dots of one call are shown together: one flush for all of them.
void ConsoleLauncher::stepProgress(int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    ++progressValue_;
    printDot();
  }
  if (count > 0) sys::consoleFlush();
}

void ConsoleLauncher::setProgress(int32_t value) {
  if (progressValue_ == 100 || value > progressValue_) printLine(String());
  progressValue_ = value;
}

void ConsoleLauncher::showProgressUi() { progressUiShown_ = true; }

void ConsoleLauncher::hideProgressUi(int32_t /*seconds*/) { progressUiShown_ = false; }

bool ConsoleLauncher::isProgressUiShown() { return progressUiShown_; }

void ConsoleLauncher::showMessage(const String& text) { printLine(text); }

void ConsoleLauncher::showError(const String& text) {
  // Only an open line of dots is ended: standard output gets nothing else
  // of the message, not even the empty line before a first status line.
  if (dotsOpen_) printLine(String());
  const String line = text + "\n";
  sys::consoleWriteError(line.cStr(), line.length());
}

String ConsoleLauncher::getTitle() { return title_; }

void ConsoleLauncher::setTitle(const String& text) { title_ = text; }

String ConsoleLauncher::promptForDirectory() {
  String prompt = loadText(kDirectoryPromptId);
  sys::consoleWrite(prompt.cStr(), prompt.length());
  sys::consoleFlush();
  return readWord(readConsoleByte, nullptr, kPromptBufferSize);
}

String readWord(int (*readByte)(void* context), void* context, uint32_t bufferSize) {
  std::vector<char> buffer(bufferSize, '\0');
  int c = readByte(context);
  while (c != -1 && isWhiteSpace(c)) c = readByte(context);
  uint32_t length = 0;
  while (c != -1 && !isWhiteSpace(c)) {
    if (length + 1 < bufferSize) buffer[length++] = static_cast<char>(c);
    c = readByte(context);
  }
  return String(buffer.data(), length);
}

}  // namespace tw
