/*
 * Reads instruction lines from the values of one tag and turns the text on them into words,
 * numbers, booleans, file names and label positions. nextToken and readFileArgument walk along a
 * line by a position that the caller keeps between calls. The evaluating methods expand variables
 * first and parse afterwards, so a variable may supply the whole value. Bad expressions and labels
 * end in instructionError, which adds the current line to the message.
 */
#include "instructions/instructions.h"

#include "base/exceptions.h"
#include "base/numbers.h"
#include "instructions/variable_expansion.h"
#include "tags/tag_file.h"
#include "tags/tag_text.h"

namespace tw {

namespace {

// White space of words; bytes of 128 and above never are.
bool isWordSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// White space of values and file names.
bool isValueSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// The position moves past the one blank behind the word, or to length + 1 once the line is used
// up. On "ab cd" the calls give ab with 3, cd with 6, then false with an empty word.
bool nextToken(const String& line, uint32_t& position, String& word) {
  const uint32_t end = line.length();
  word = String();
  uint32_t at = position;
  while (at < end && isWordSpace(line[at])) ++at;
  uint32_t start = at;
  while (at < end && !isWordSpace(line[at])) ++at;
  if (at > start) word = line.substr(start, at - start);
  position = at < end ? at + 1 : end + 1;
  return !word.empty();
}

Instructions::Instructions(RunContext& run, const TagFile& tagFile)
    : run_(run), tagFile_(tagFile) {}

int32_t Instructions::lineCount() const { return tagFile_.valueCount(kTagName); }

String Instructions::line(int32_t index) const {
  return tagFile_.value(kTagName, static_cast<uint32_t>(index));
}

// currentLine_ counts from 0, the reported line from 1. Callers rely on this never returning: the
// cases in substituteVariables have no break, and findLabel ends without a return.
void Instructions::instructionError(const String& message) const {
  throw InstructionsException(message, currentLine_ + 1);
}

void Instructions::substituteVariables(String& text, const String& context) const {
  if (text.empty()) instructionError(context + " Empty expression.");
  switch (expandVariables(run_, text, context)) {
    case ExpansionResult::kExpanded:
      return;
    case ExpansionResult::kUnclosedReference:
      instructionError(context + " Invalid variable specification.");
    case ExpansionResult::kTooMuchWork:
      instructionError(context +
                       " Too many variable substitutions; a variable may refer to itself.");
  }
}

int32_t Instructions::evaluateNumber(const String& text, const String& context) const {
  String copy(text);
  substituteVariables(copy, context);
  int32_t value = 0;
  // The message shows the text after expansion, whereas evaluateBoolean reports it as written.
  if (!parseLong(copy, value))
    instructionError(context + "Invalid numeric expression (" + copy + ")");
  return value;
}

int16_t Instructions::evaluateShort(const String& text, const String& context) const {
  String copy(text);
  substituteVariables(copy, context);
  int16_t value = 0;
  if (!parseShort(copy, value))
    instructionError(context + " Invalid numeric expression (" + copy + ")");
  return value;
}

bool Instructions::evaluateBoolean(const String& text, const String& context) const {
  int32_t value = evaluateNumber(text, context);
  if (value != 0 && value != 1) instructionError(context + " Invalid boolean value (" + text + ")");
  return value == 1;
}

// Unquoted text is cut at its first blank, so "a b" gives a. Text that begins with a blank is cut
// to nothing and then fails as an empty expression; text empty from the start is left alone.
void Instructions::evaluateValue(String& text, const String& context) const {
  if (text.empty()) return;
  if (text[0] == '"') {
    uint32_t position = 1;
    text = readQuotedString(text, position);
  } else {
    uint32_t blank = text.findFirstOf(" \t\n\r");
    if (blank != String::npos) text.erase(blank);
  }
  substituteVariables(text, context);
}

void Instructions::readFileArgument(const String& line, uint32_t& position, String& result,
                                    const String& context) const {
  const uint32_t end = line.length();
  result = String();
  uint32_t at = position;
  while (at < end && isValueSpace(line[at])) ++at;
  if (at >= end) {
    position = end + 1;
    return;
  }
  uint32_t start = at;
  if (line[at] == '"') {
    ++at;
    for (;;) {
      if (at >= end) {
        throw LauncherException("Expected ending quote in " + line.substr(start) + ":  " + context);
      }
      if (line[at] == '"') {
        if (at + 1 < end && line[at + 1] == '"') {
          at += 2;  // a doubled quote belongs to the argument
          continue;
        }
        ++at;  // the closing quote
        break;
      }
      ++at;
    }
    // The quotes stay in the result, because evaluateValue tells a quoted argument by its first
    // character.
    result = line.substr(start, at - start);
    position = at;
  } else {
    while (at < end && !isValueSpace(line[at])) ++at;
    result = line.substr(start, at - start);
    // At the end of the line the position is the length itself, not length + 1 as after nextToken.
    position = at < end ? at + 1 : at;
  }
  evaluateValue(result, context);
}

int32_t Instructions::findLabel(const String& label) const {
  String target = ":" + label;
  substituteVariables(target, "Invalid label specified.");
  // The colon is put in front before expansion, so a label that is empty or expands to nothing
  // arrives here as ":" and would otherwise match a line holding only a colon.
  if (target == ":") {
    instructionError("Label " + label + " resolved to a blank string. Labels cannot be blank.");
  }
  const int32_t count = lineCount();
  for (int32_t index = 0; index < count; ++index) {
    // The whole line must equal the target, letter case and blanks included, and the first match
    // wins. Variables on the line itself are not expanded.
    if (line(index) == target) return index;
  }
  instructionError("Label not found (" + label + ")");
}

}  // namespace tw
