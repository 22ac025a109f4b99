/*
 * Keeps the status line in process-wide variables and drives the global application object from
 * them. The ui functions update the variables first and then, if there is an application, format
 * the texts and show them. Silent mode blocks them before any change, apart from setting the title
 * and hiding progress. The code also looks up the texts of message codes, decodes escapes in
 * titles, and restores an earlier detail when a StatusSaver goes out of scope.
 */
#include "shell/ui.h"

#include <string>

#include "core/message_text.h"
#include "platform/system.h"
#include "shell/launcher_app.h"
#include "shell/process_state.h"

namespace tw {

// An id of -1 means no message. detailMessageId and detailKind have to change together, as
// uiSetDetail does, because StatusSaver records the kind and not the id.
int32_t mainMessageId = -1;
int32_t detailMessageId = -1;
int32_t detailKind = kDetailNone;
String detailArgument;
bool silentMode = false;

namespace {

// String-table id of each phase's main message.
const int32_t kPhaseIds[] = {2, 3, 6, 5, 4};
const uint32_t kPhaseCount = sizeof kPhaseIds / sizeof kPhaseIds[0];

// String-table id of each message code.
const uint32_t kMessageIds[] = {8,  9,  10, 11, 12, 13, 14, 15, 16, 19,
                                21, 22, 23, 24, 29, 33, 34, 35, 36};

const int32_t kSearchingId = 7;
const int32_t kScanningId = 25;
const int32_t kVerifyingId = 26;

// Uses application without a check once an id is set, so callers must have made sure that it is
// not null.
String mainText() {
  if (mainMessageId <= 0) return String();
  String title = application->getTitle();
  return formatText(static_cast<uint32_t>(mainMessageId), {title.cStr()});
}

String detailText() {
  return formatText(static_cast<uint32_t>(detailMessageId), {detailArgument.cStr()});
}

void refreshStatus() {
  String main = mainText();
  if (detailMessageId > 0) {
    application->showStatusDetail(main, detailText());
  } else {
    application->showStatus(main);
  }
}

// Sends nothing when no detail is set, so clearing a detail leaves the shown line alone until the
// next phase.
void refreshDetail() {
  String main = mainText();
  if (detailMessageId > 0) application->showStatusDetail(main, detailText());
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Call it after isHexDigit has accepted c: the last line assumes A to F, as in 'F' - 'A' + 10 =
// 15.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The character of the escape at position, if there is one: a backslash
// with at least five bytes after it, u or U, then four hexadecimal digits.
bool readEscape(const String& title, uint32_t position, char16_t& character) {
  // Six bytes are the backslash, the letter and four digits; checking them here keeps the reads
  // below inside the title.
  if (title.length() - position < 6) return false;
  char letter = title[position + 1];
  if (letter != 'u' && letter != 'U') return false;
  uint32_t value = 0;
  for (uint32_t k = position + 2; k < position + 6; ++k) {
    if (!isHexDigit(title[k])) return false;
    // Each digit shifts the value by four bits: 20ac gives 2, 32, 522 and then 8364.
    value = value * 16 + static_cast<uint32_t>(hexValue(title[k]));
  }
  character = static_cast<char16_t>(value);
  return true;
}

}  // namespace

void uiShowPhase(uint32_t phase) {
  if (silentMode) return;
  // Valid phases are 0 to 4, the indexes of kPhaseIds; the detail survives a phase outside them.
  if (phase >= kPhaseCount) {
    mainMessageId = -1;
    if (application) application->showStatus(String());
    return;
  }
  mainMessageId = kPhaseIds[phase];
  if (application) refreshStatus();
}

void uiSetDetail(int32_t kind, const String& argument) {
  if (silentMode) return;
  // Stays -1 for an unknown kind, and for searching or verifying without an argument, which leads
  // to the clearing branch.
  int32_t id = -1;
  if (kind == kDetailSearching && !argument.empty()) id = kSearchingId;
  if (kind == kDetailScanning) id = kScanningId;
  if (kind == kDetailVerifying && !argument.empty()) id = kVerifyingId;
  if (id > 0) {
    detailMessageId = id;
    detailKind = kind;
    detailArgument = argument;
  } else {
    // detailArgument keeps its old text, which is not shown while the id is -1.
    detailMessageId = -1;
    detailKind = kDetailNone;
  }
  if (application) refreshDetail();
}

void uiStep(int32_t count) {
  if (silentMode || !application) return;
  application->stepProgress(count);
}

void uiSetProgress(int32_t value) {
  if (silentMode || !application) return;
  application->setProgress(value);
}

void uiShowProgress() {
  if (!application) return;
  if (silentMode) {
    // A silent run takes the progress display away at once instead of showing it.
    application->hideProgressUi(0);
  } else {
    application->showProgressUi();
  }
}

void uiHideProgress(int32_t seconds) {
  if (application) application->hideProgressUi(seconds);
}

void uiShowMessage(const String& text) {
  if (silentMode || !application) return;
  application->showMessage(text);
}

void uiSetTitle(const String& title) {
  if (application) application->setTitle(decodeTitle(title));
}

String uiAskDirectory() {
  if (silentMode || !application) return String();
  return application->promptForDirectory();
}

// Changes just the flag; a message or detail set earlier stays stored and shows again with the
// next refresh after silence ends.
void uiSetSilent(bool silent) { silentMode = silent; }

// The code is an index into kMessageIds, whose ids have gaps: code 8 loads text 16, but code 9
// loads text 19. Codes from 19 up give an empty string.
String messageForCode(uint32_t code) {
  if (code >= sizeof kMessageIds / sizeof kMessageIds[0]) return String();
  return loadText(kMessageIds[code]);
}

String decodeTitle(const String& title) {
  String decoded;
  // Converting the run as a whole matters for surrogate pairs, whose halves mean nothing alone.
  std::u16string escaped;  // a run of escaped characters, converted together
  for (uint32_t i = 0; i < title.length();) {
    char16_t character = 0;
    if (title[i] == '\\' && readEscape(title, i, character)) {
      if (character == 0) break;
      escaped.push_back(character);
      // Skips the whole escape; a broken one is not skipped, so its backslash is copied below and
      // the scan goes on at the next byte.
      i += 6;
      continue;
    }
    if (!escaped.empty()) {
      decoded.append(sys::toAnsiCodePage(escaped));
      escaped.clear();
    }
    decoded.append(title[i]);
    ++i;
  }
  if (!escaped.empty()) decoded.append(sys::toAnsiCodePage(escaped));
  return decoded;
}

// Records the detail at construction, so the saver must be created before the detail is changed.
StatusSaver::StatusSaver() : kind_(detailKind), argument_(detailArgument) {}

StatusSaver::~StatusSaver() {
  // A destructor must not throw: a text that cannot be formatted only
  // leaves the status line as it is.
  try {
    // Restoring goes through uiSetDetail, so it also shows the detail again, clears it if none was
    // recorded, and does nothing in silent mode.
    uiSetDetail(kind_, argument_);
  } catch (...) {
  }
}

}  // namespace tw
