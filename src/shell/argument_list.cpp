#include "shell/argument_list.h"

#include "core/run_settings.h"
#include "platform/system.h"

namespace tw {

bool ArgumentList::parseCommandLine(const RunSettings& settings) {
  arguments_.clear();
  if (!settings.isWindows9x) return sys::systemArguments(arguments_).ok();
  StringList split = splitCommandLine9x(sys::rawCommandLine());
  for (int32_t i = 0; i < split.count(); ++i) arguments_.append(split.at(i));
  return true;
}

const char* ArgumentList::argument(int32_t index) const {
  const String* text = arguments_.get(index);
  return text ? text->cStr() : nullptr;
}

namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads the bytes of an argument from position up to the first of the stop
// conditions; returns the position of the byte that stopped it. Inside a
// quoted run only an unescaped double quote stops; outside one, white space
// or a double quote stops.
uint32_t readRun(const String& line, uint32_t position, bool quoted, bool escapes,
                 String& argument) {
  const uint32_t end = line.length();
  while (position < end) {
    char c = line[position];
    if (escapes && c == '\\') {
      if (position + 1 >= end) return end;  // a trailing backslash is dropped
      char next = line[position + 1];
      if (next != '"') argument.append('\\');
      argument.append(next);
      position += 2;
      continue;
    }
    if (c == '"') return position;
    if (!quoted && isSeparator(c)) return position;
    argument.append(c);
    ++position;
  }
  return position;
}

// Reads one argument starting at position, which holds no white space, and
// returns the position after it.
uint32_t readArgument(const String& line, uint32_t position, bool escapes, String& argument) {
  const uint32_t end = line.length();
  if (line[position] == '"') {
    // A quoted argument: it ends with its closing quote.
    position = readRun(line, position + 1, true, escapes, argument);
    return position < end ? position + 1 : end;
  }
  while (position < end) {
    position = readRun(line, position, false, escapes, argument);
    if (position >= end || line[position] != '"') break;
    // A quoted section joins the argument, which goes on after it.
    position = readRun(line, position + 1, true, escapes, argument);
    if (position < end) ++position;
  }
  return position;
}

}  // namespace

StringList splitCommandLine9x(const String& line) {
  StringList arguments;
  const uint32_t end = line.length();
  uint32_t position = 0;
  bool programNameTaken = false;
  while (position < end) {
    while (position < end && isSeparator(line[position])) ++position;
    if (position >= end) break;
    String argument;
    position = readArgument(line, position, programNameTaken, argument);
    if (argument.empty()) continue;
    arguments.append(argument);
    programNameTaken = true;
  }
  return arguments;
}

}  // namespace tw
