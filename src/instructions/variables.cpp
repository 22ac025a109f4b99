/*
 * Stores and fetches the run's string and number variables, and parses the short references by
 * which instruction text names them. Numbers are 1-based: each accessor checks the number first,
 * throwing LauncherException outside the range, and then uses slot number - 1. The strings and
 * paths arrays run in parallel, so a plain string store also clears the slot's path mark. A
 * VariableRef is filled by parseVariableRef and afterwards reads and assigns through these same
 * accessors.
 */
#include "instructions/variables.h"

#include <cstdio>

#include "base/exceptions.h"
#include "base/numbers.h"

namespace tw {

namespace {

void checkStringNumber(int32_t number) {
  if (number < 1 || number > kStringVariableCount) {
    throw LauncherException("Invalid string variable number: " + decimal(number));
  }
}

void checkNumberNumber(int32_t number) {
  if (number < 1 || number > kNumberVariableCount) {
    throw LauncherException("Invalid numeric variable number: " + decimal(number));
  }
}

}  // namespace

String getStringVariable(RunContext& context, int32_t number) {
  checkStringNumber(number);
  return context.variables.strings[number - 1];
}

void setStringVariable(RunContext& context, int32_t number, const String& value) {
  checkStringNumber(number);
  context.variables.strings[number - 1] = value;
  context.variables.paths[number - 1] = false;
}

// The order matters: setStringVariable clears the path mark, so the mark is set after it. A bad
// number throws there, before either array changes.
void setPathVariable(RunContext& context, int32_t number, const String& path) {
  setStringVariable(context, number, path);
  context.variables.paths[number - 1] = true;
}

bool holdsPath(RunContext& context, int32_t number) {
  checkStringNumber(number);
  return context.variables.paths[number - 1];
}

int32_t getNumberVariable(RunContext& context, int32_t number) {
  checkNumberNumber(number);
  return context.variables.numbers[number - 1];
}

void setNumberVariable(RunContext& context, int32_t number, int32_t value) {
  checkNumberNumber(number);
  context.variables.numbers[number - 1] = value;
}

void VariableRef::parseVariableRef(const String& text, const String& context) {
  const String prefix = context + " ";
  if (text.length() < 2) {
    throw LauncherException(prefix +
                            "Variable references must be at least 2 characters (e.g. N1 and S10).");
  }
  char letter = text[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter != 'N' && letter != 'S') {
    throw LauncherException(prefix + "Invalid variable reference (" + text +
                            "). Must use N or S as the variable type, e.g. N2 or S1.");
  }
  const String rest = text.substr(1);
  int32_t number = 0;
  // The letter picks the upper bound: S10 is accepted, while N10 is refused because there are five
  // numbers.
  const int32_t highest = letter == 'N' ? kNumberVariableCount : kStringVariableCount;
  if (!parseLong(rest, number) || number < 1 || number > highest) {
    throw LauncherException(prefix + "Variable number is invalid (" + rest + ")");
  }
  // Both members are set only after every check has passed, so a throw leaves the reference as it
  // was.
  type_ = letter;
  number_ = number;
}

String VariableRef::variableText(RunContext& run) const {
  return type_ == 'N' ? decimal(getNumberVariable(run, number_)) : getStringVariable(run, number_);
}

void VariableRef::assignVariable(RunContext& run, const String& text, const String& context) const {
  if (type_ == 'S') {
    setStringVariable(run, number_, text);
    return;
  }
  // The text is parsed before the store, so text that is no number leaves the variable's old
  // value.
  int32_t value = 0;
  if (!parseLong(text, value)) {
    throw LauncherException(context + " Invalid numeric expression in " + text);
  }
  setNumberVariable(run, number_, value);
}

}  // namespace tw
