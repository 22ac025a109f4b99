// The only way the launcher's parts reach the user: status lines, progress,
// messages and the prompt, in the user's language and respecting silent mode.
//
// The user sees a main message (what the launcher is doing) and a detail
// message (what it is looking at). Both are string-table ids kept in the
// status-line state below; the application object (shell/launcher_app.h)
// decides how they appear.
#ifndef TW_SHELL_UI_H_
#define TW_SHELL_UI_H_

#include <cstdint>

#include "core/string.h"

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

// Message codes: the error texts the parts name by number (messageForCode).
enum MessageCode : uint32_t {
  kMessageInputFile = 0,
  kMessageInstructionsFile = 1,
  kMessageLaunchScript = 2,
  kMessageJvmFile = 3,
  kMessageJvmFileId = 4,
  kMessageInvalidAction = 5,
  kMessageMissingLogFile = 6,
  kMessageExtract = 7,
  kMessageFileIndex = 8,
  kMessageNoInstaller = 9,
  kMessageInvalidJvm = 10,
  kMessageMissingInputFile = 11,
  kMessageNoSuitableJvm = 12,
  kMessageSearchAll = 13,
  kMessageOpenInputFile = 14,
  kMessageWriteFile = 15,
  kMessageDiskSpace = 16,
  kMessageCanceled = 17,
  kMessageTempDirMissing = 18,
};

// Status-line state. Ids are string-table ids, -1 for none.
extern int32_t mainMessageId;
extern int32_t detailMessageId;
extern int32_t detailKind;
extern String detailArgument;
// Once set, no status line, dot, message or prompt reaches the user.
extern bool silentMode;

// Unless silent: makes the phase's text the main message and shows the
// status (with the detail, if one is set). A phase above 4 clears the main
// message and shows an empty status line.
void uiShowPhase(uint32_t phase);

// Unless silent: sets or clears the detail message and shows it when set.
// Kinds 1 and 3 need a non-empty argument; anything else clears.
void uiSetDetail(int32_t kind, const String& argument);

// Unless silent: progress steps, and the progress value.
void uiStep(int32_t count);
void uiSetProgress(int32_t value);

// Shows the progress display (hides it in silent mode); hides it.
void uiShowProgress();
void uiHideProgress(int32_t seconds);

// Unless silent: a plain message.
void uiShowMessage(const String& text);

// Sets the application's title, silent or not, after decoding its escapes.
void uiSetTitle(const String& title);

// Asks the user for a directory; empty in silent mode.
String uiAskDirectory();

void uiSetSilent(bool silent);

// The text of a message code's string-table entry, inserts not filled in.
// Empty for a code outside 0 ... 18.
String messageForCode(uint32_t code);

// Decodes the escapes of a title: a backslash, u or U and four hexadecimal
// digits give that 16-bit character, converted to the ANSI code page (a
// pair of escapes can form a surrogate pair; \u0000 ends the title). Every
// other byte, broken escapes included, is kept as it is: it is already in
// the ANSI code page.
String decodeTitle(const String& title);

// Restores the detail message when it goes out of scope: records the detail
// kind and argument when made, and shows them again (or clears the detail
// when none was set) when destroyed.
class StatusSaver {
 public:
  StatusSaver();
  ~StatusSaver();
  StatusSaver(const StatusSaver&) = delete;
  StatusSaver& operator=(const StatusSaver&) = delete;

 private:
  int32_t kind_;
  String argument_;
};

}  // namespace tw

#endif  // TW_SHELL_UI_H_
