// The answers of the input-file actions: lines on the launcher's standard
// output, written directly (also in silent mode) for the Java program that
// started the launcher to read.
#ifndef TW_COMMANDS_ACTION_OUTPUT_H_
#define TW_COMMANDS_ACTION_OUTPUT_H_

#include <cstdint>

#include "base/string.h"

namespace tw {

// Writes text and a line break (CR LF on Windows) and flushes, so that the
// caller sees every line that was written even when the action fails later.
void writeAnswerLine(const String& text);
void writeAnswerLine(int32_t number);

}  // namespace tw

#endif  // TW_COMMANDS_ACTION_OUTPUT_H_
