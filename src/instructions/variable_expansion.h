// Expansion of the variable references in instruction text: @S3@ or @N1@
// is replaced by the variable's value and @@ stands for one @.
//
// A pass scans the text from left to right; the value just put in for a
// reference is scanned next, in the same pass, so that a reference it holds
// is expanded in turn. Passes are repeated until one replaces nothing, so
// an @ that a value brought in or that a doubled @@ left behind starts a
// reference in the next pass.
//
// A variable whose value refers back to itself would expand forever. The
// expansion therefore stops after a fixed number of replacements, and also
// once it has scanned a number of bytes proportional to the size of its
// input (the text and the values of the variables it names), so that such
// a text fails in time and memory proportional to that size.
#ifndef TW_INSTRUCTIONS_VARIABLE_EXPANSION_H_
#define TW_INSTRUCTIONS_VARIABLE_EXPANSION_H_

#include <cstdint>

#include "base/string.h"
#include "core/run_context.h"

namespace tw {

// References replaced in one text before it is taken to refer to itself.
inline constexpr int32_t kExpansionReplacementLimit = 10000;
// Bytes one expansion may scan: this allowance plus so many times the size
// of its input.
inline constexpr uint64_t kExpansionWorkAllowance = 1024 * 1024;
inline constexpr uint64_t kExpansionWorkPerInputByte = 16;

enum class ExpansionResult {
  kExpanded,
  kUnclosedReference,  // an @ without a closing @
  kTooMuchWork,        // a variable may refer to itself
};

// Expands the references in text. On failure text is left as it was. A
// malformed reference throws the LauncherException of parseVariableRef,
// whose message starts with context.
ExpansionResult expandVariables(RunContext& run, String& text, const String& context);

}  // namespace tw

#endif  // TW_INSTRUCTIONS_VARIABLE_EXPANSION_H_
