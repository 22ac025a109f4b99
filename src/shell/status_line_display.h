// StatusLineDisplay, the shell's implementation of the status interface
// (core/status_display.h): it keeps the status-line state, respects silent
// mode, and turns the status calls into operations of the application
// object (shell/launcher_app.h), which decides how they appear.
#ifndef TW_SHELL_STATUS_LINE_DISPLAY_H_
#define TW_SHELL_STATUS_LINE_DISPLAY_H_

#include <cstdint>

#include "base/string.h"
#include "core/run_context.h"
#include "core/status_display.h"

namespace tw {

class LauncherApp;

// What the status line shows. Ids are string-table ids, -1 for none.
struct StatusLine {
  int32_t mainMessageId = -1;
  int32_t detailMessageId = -1;
  int32_t detailKind = kDetailNone;
  String detailArgument;
};

class StatusLineDisplay : public StatusDisplay {
 public:
  // app may be null: then only the state is kept. context is the run's,
  // whose settings say whether the run is silent.
  StatusLineDisplay(RunContext& context, LauncherApp* app) : context_(context), app_(app) {}

  // Unless silent: makes the phase's text the main message and shows the
  // status (with the detail, if one is set). A phase above 4 clears the
  // main message and shows an empty status line.
  void showPhase(uint32_t phase) override;
  // Unless silent: sets or clears the detail message and shows it when set.
  // Kinds 1 and 3 need a non-empty argument; anything else clears.
  void setDetail(int32_t kind, const String& argument) override;
  void step(int32_t count) override;
  void setProgress(int32_t value) override;
  void showProgress() override;
  void hideProgress(int32_t seconds) override;
  void showMessage(const String& text) override;
  // Unless silent, as showMessage.
  void showError(const String& text) override;
  // Unless silent, as showError with the address.
  void showNoJvm(const String& text, const String& downloadAddress) override;
  // Silent or not, after decoding the title's escapes.
  void setTitle(const String& title) override;
  String askDirectory() override;
  DetailState detail() const override;

  const StatusLine& line() const { return line_; }

 private:
  String mainText() const;
  String detailText() const;
  void refreshStatus();
  void refreshDetail();

  bool silent() const { return context_.settings.silentMode; }

  RunContext& context_;
  LauncherApp* app_;
  StatusLine line_;
};

// Decodes the escapes of a title: a backslash, u or U and four hexadecimal
// digits give that 16-bit character, converted to the ANSI code page (a
// pair of escapes can form a surrogate pair; \u0000 ends the title). Every
// other byte, broken escapes included, is kept as it is: it is already in
// the ANSI code page.
String decodeTitle(const String& title);

}  // namespace tw

#endif  // TW_SHELL_STATUS_LINE_DISPLAY_H_
