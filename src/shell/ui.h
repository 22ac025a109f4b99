// The only way the launcher's parts reach the user: status lines, progress,
// messages and the prompt, in the user's language and respecting silent mode.
#ifndef TW_SHELL_UI_H_
#define TW_SHELL_UI_H_

#include <cstdint>

#include "core/string.h"

namespace tw {

extern bool silentMode;

void uiSetSilent(bool silent);
void uiShowMessage(const String& text);
void uiStep(int32_t count);
void uiSetProgress(int32_t value);

// The text of a message code's string-table entry, inserts not filled in.
String messageForCode(uint32_t code);

}  // namespace tw

#endif  // TW_SHELL_UI_H_
