// The instructions' variables: ten strings S1 ... S10 and five numbers
// N1 ... N5, kept in the run context, written in instruction text as @S3@
// or @N1@.
#ifndef TW_INSTRUCTIONS_VARIABLES_H_
#define TW_INSTRUCTIONS_VARIABLES_H_

#include <cstdint>

#include "base/string.h"
#include "core/run_context.h"

namespace tw {

inline constexpr int32_t kStringVariableCount = InstructionVariables::kStringCount;
inline constexpr int32_t kNumberVariableCount = InstructionVariables::kNumberCount;

// Each throws LauncherException for a number outside the variable range.
String getStringVariable(RunContext& context, int32_t number);
void setStringVariable(RunContext& context, int32_t number, const String& value);
// A string variable that holds a path of the machine (a JVM home, a
// matched-JVM file): a reference to it inserts the path as data, which no
// later pass of the expansion reads references in. setStringVariable
// makes it an ordinary variable again.
void setPathVariable(RunContext& context, int32_t number, const String& path);
bool holdsPath(RunContext& context, int32_t number);
int32_t getNumberVariable(RunContext& context, int32_t number);
void setNumberVariable(RunContext& context, int32_t number, int32_t value);

// A parsed variable reference such as N1 or s10.
class VariableRef {
 public:
  // Fills the reference from text; throws LauncherException with the
  // context and a blank in front of the reason.
  void parseVariableRef(const String& text, const String& context);

  // The variable's value as text: a number in signed decimal, or the string.
  String variableText(RunContext& run) const;
  // Whether it is a string variable set by setPathVariable.
  bool holdsPath(RunContext& run) const { return type_ == 'S' && tw::holdsPath(run, number_); }

  // Stores text in the variable; a number variable needs text that starts
  // with a decimal number.
  void assignVariable(RunContext& run, const String& text, const String& context) const;

  char type() const { return type_; }
  int32_t number() const { return number_; }

 private:
  char type_ = 'S';
  int32_t number_ = 1;
};

}  // namespace tw

#endif  // TW_INSTRUCTIONS_VARIABLES_H_
