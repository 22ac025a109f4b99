/*
 * Turns status calls into calls on the application object, with a small record of the current main
 * message and detail in between. Phases and detail kinds are mapped to string-table ids and stored
 * first; the refresh methods then format the texts and pass them on if there is an application.
 * Silent mode stops a call before it touches the record, except that titles and hiding the
 * progress display still get through. Titles are decoded before the application sees them.
 */
#include "shell/status_line_display.h"

#include <string>

#include "core/message_text.h"
#include "platform/system.h"
#include "shell/launcher_app.h"

namespace tw {

namespace {

// String-table id of each phase's main message.
const int32_t kPhaseIds[] = {2, 3, 6, 5, 4};
const uint32_t kPhaseCount = sizeof kPhaseIds / sizeof kPhaseIds[0];

// The detail ids must stay above 0, since setDetail and the refresh methods take a positive id to
// mean that a detail is set.
const int32_t kSearchingId = 7;
const int32_t kScanningId = 25;
const int32_t kVerifyingId = 26;

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that isHexDigit accepted; whatever fails the first two tests is treated as A
// to F, so 'C' gives 12.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The character of the escape at position, if there is one: a backslash
// with at least five bytes after it, u or U, then four hexadecimal digits.
bool readEscape(const String& title, uint32_t position, char16_t& character) {
  // The position must lie inside the title, or this unsigned subtraction would wrap around.
  if (title.length() - position < 6) return false;
  char letter = title[position + 1];
  if (letter != 'u' && letter != 'U') return false;
  uint32_t value = 0;
  for (uint32_t k = position + 2; k < position + 6; ++k) {
    if (!isHexDigit(title[k])) return false;
    // For the digits 00e9 the value goes 0, 0, 14, 14 * 16 + 9 = 233. Four digits reach at most
    // 65535, so the cast to char16_t loses nothing.
    value = value * 16 + static_cast<uint32_t>(hexValue(title[k]));
  }
  character = static_cast<char16_t>(value);
  return true;
}

}  // namespace

String StatusLineDisplay::mainText() const {
  if (line_.mainMessageId <= 0 || !app_) return String();
  String title = app_->getTitle();
  return formatText(static_cast<uint32_t>(line_.mainMessageId), {title.cStr()});
}

String StatusLineDisplay::detailText() const {
  return formatText(static_cast<uint32_t>(line_.detailMessageId), {line_.detailArgument.cStr()});
}

// Needs a non-null app_, which showPhase checks before calling.
void StatusLineDisplay::refreshStatus() {
  String main = mainText();
  if (line_.detailMessageId > 0) {
    app_->showStatusDetail(main, detailText());
  } else {
    app_->showStatus(main);
  }
}

void StatusLineDisplay::refreshDetail() {
  String main = mainText();
  if (line_.detailMessageId > 0) app_->showStatusDetail(main, detailText());
}

void StatusLineDisplay::showPhase(uint32_t phase) {
  if (silent()) return;
  if (phase >= kPhaseCount) {
    line_.mainMessageId = -1;
    if (app_) app_->showStatus(String());
    return;
  }
  // The id is stored before app_ is looked at, so the state is right even without an application.
  line_.mainMessageId = kPhaseIds[phase];
  if (app_) refreshStatus();
}

void StatusLineDisplay::setDetail(int32_t kind, const String& argument) {
  if (silent()) return;
  int32_t id = -1;
  if (kind == kDetailSearching && !argument.empty()) id = kSearchingId;
  if (kind == kDetailScanning) id = kScanningId;
  if (kind == kDetailVerifying && !argument.empty()) id = kVerifyingId;
  if (id > 0) {
    line_.detailMessageId = id;
    line_.detailKind = kind;
    line_.detailArgument = argument;
  } else {
    // The old argument may stay: detailText is not asked for while the id is -1.
    line_.detailMessageId = -1;
    line_.detailKind = kDetailNone;
  }
  if (app_) refreshDetail();
}

void StatusLineDisplay::step(int32_t count) {
  if (silent() || !app_) return;
  app_->stepProgress(count);
}

void StatusLineDisplay::setProgress(int32_t value) {
  if (silent() || !app_) return;
  app_->setProgress(value);
}

void StatusLineDisplay::showProgress() {
  if (!app_) return;
  if (silent()) {
    // In silent mode a request to show progress hides it instead, with a delay of 0.
    app_->hideProgressUi(0);
  } else {
    app_->showProgressUi();
  }
}

void StatusLineDisplay::hideProgress(int32_t seconds) {
  if (app_) app_->hideProgressUi(seconds);
}

void StatusLineDisplay::showMessage(const String& text) {
  if (silent() || !app_) return;
  app_->showMessage(text);
}

void StatusLineDisplay::showError(const String& text) {
  if (silent() || !app_) return;
  app_->showError(text);
}

void StatusLineDisplay::showNoJvm(const String& text, const String& downloadAddress) {
  if (silent() || !app_) return;
  app_->showNoJvm(text, downloadAddress);
}

void StatusLineDisplay::setTitle(const String& title) {
  if (app_) app_->setTitle(decodeTitle(title));
}

String StatusLineDisplay::askDirectory() {
  if (silent() || !app_) return String();
  return app_->promptForDirectory();
}

// Leaves out the message id, because setDetail works it out again from the kind and argument.
DetailState StatusLineDisplay::detail() const {
  DetailState state;
  state.kind = line_.detailKind;
  state.argument = line_.detailArgument;
  return state;
}

String decodeTitle(const String& title) {
  String decoded;
  std::u16string escaped;  // a run of escaped characters, converted together
  for (uint32_t i = 0; i < title.length();) {
    char16_t character = 0;
    if (title[i] == '\\' && readEscape(title, i, character)) {
      // Characters already collected in escaped are still converted after the loop, so only what
      // follows the zero is lost.
      if (character == 0) break;
      escaped.push_back(character);
      i += 6;
      continue;
    }
    if (!escaped.empty()) {
      // The pending run goes out before the plain byte, which keeps the title's order.
      decoded.append(sys::textFromUtf16(escaped));
      escaped.clear();
    }
    decoded.append(title[i]);
    ++i;
  }
  if (!escaped.empty()) decoded.append(sys::textFromUtf16(escaped));
  return decoded;
}

}  // namespace tw
