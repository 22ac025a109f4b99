/*
 * Breaks a command line into arguments and quotes a single argument so that the splitting gives it
 * back. The three public overloads share one template, which takes the program name by its own
 * rules, then the rest, and hands each finished argument with its begin and end to a callback.
 * Only the span overload keeps those positions.
 */
#include "platform/command_line.h"

namespace tw::sys {

namespace {

// The splitting works on 8-bit and on 16-bit text alike: only blanks,
// quotes and backslashes steer it, and they are the same code units in both.
void appendUnits(std::u16string& text, uint32_t count, char16_t unit) { text.append(count, unit); }

template <typename Unit>
bool isBlank(Unit c) {
  return c == ' ' || c == '\t';
}

// The program name: up to the closing quote, or up to the first blank.
template <typename Text>
size_t takeProgramName(const Text& line, Text& name) {
  // The first unit is read unchecked, so the line must not be empty; split sees to that. A line
  // starting with a blank gives an empty name.
  size_t at = 0;
  if (line[0] == '"') {
    ++at;
    while (at < line.size() && line[at] != '"') appendUnits(name, 1, line[at++]);
    if (at < line.size()) ++at;  // the closing quote
    return at;
  }
  while (at < line.size() && !isBlank(line[at])) appendUnits(name, 1, line[at++]);
  return at;
}

template <typename Text, typename Append>
void split(const Text& line, Append append) {
  if (line.size() == 0) return;
  Text current;
  size_t at = takeProgramName(line, current);
  append(current, 0, at);
  current = Text();

  bool started = false;
  size_t begin = 0;  // where the current argument began
  int quotes = 0;    // quotes of the current argument, modulo 3; odd = quoted
  while (at < line.size()) {
    auto c = line[at];
    // The count is 0 or 1 here, since 2 is folded to 0 below, so a blank inside a quoted part is
    // kept as text.
    if (isBlank(c) && quotes == 0) {
      if (started) append(current, begin, at);
      current = Text();
      started = false;
      while (at < line.size() && isBlank(line[at])) ++at;
      continue;
    }
    if (!started) begin = at;
    // An opening quote sets this too, which makes "" an empty argument instead of nothing.
    started = true;
    if (c != '\\' && c != '"') {
      appendUnits(current, 1, c);
      ++at;
      continue;
    }
    uint32_t backslashes = 0;
    while (at < line.size() && line[at] == '\\') {
      ++backslashes;
      ++at;
    }
    if (at == line.size() || line[at] != '"') {
      appendUnits(current, backslashes, '\\');
      continue;
    }
    appendUnits(current, backslashes / 2, '\\');
    if (backslashes % 2 == 1) {
      appendUnits(current, 1, '"');
    } else {
      ++quotes;
    }
    ++at;
    // The quote just counted belongs to the run. In "a""b" the first quote gives 1, the pair after
    // a gives 2 and then 3, so one literal quote is added and the count restarts at 0.
    for (; at < line.size() && line[at] == '"'; ++at) {
      if (++quotes == 3) {
        appendUnits(current, 1, '"');
        quotes = 0;
      }
    }
    // Two quotes have opened and closed a part, or closed and reopened nothing: the text goes on
    // unquoted.
    if (quotes == 2) quotes = 0;
  }
  // Reached with an argument still open at the end of the line; blanks after an unclosed quote are
  // part of it.
  if (started) append(current, begin, line.size());
}

// String's own view for the template: size() and the bytes.
class StringText {
 public:
  StringText() = default;
  explicit StringText(const String& text) : text_(text) {}
  size_t size() const { return text_.length(); }
  char operator[](size_t at) const { return text_[static_cast<uint32_t>(at)]; }
  String& text() { return text_; }
  const String& text() const { return text_; }

 private:
  String text_;
};

// May stand below the templates because lookup by StringText's namespace finds it at
// instantiation; the std::u16string overload must stay above them.
void appendUnits(StringText& text, uint32_t count, char unit) { text.text().append(count, unit); }

}  // namespace

void splitCommandLine(const String& line, StringList& arguments) {
  split(StringText(line),
        [&](const StringText& argument, size_t, size_t) { arguments.append(argument.text()); });
}

void splitCommandLine(const std::u16string& line, std::vector<std::u16string>& arguments) {
  split(line,
        [&](const std::u16string& argument, size_t, size_t) { arguments.push_back(argument); });
}

void splitCommandLine(const String& line, std::vector<ArgumentSpan>& arguments) {
  split(StringText(line), [&](const StringText& argument, size_t begin, size_t end) {
    arguments.push_back(
        {argument.text(), static_cast<uint32_t>(begin), static_cast<uint32_t>(end)});
  });
}

String quoteArgument(const String& argument) {
  String quoted("\"");
  // Backslashes are held back until the next character shows whether they must be doubled.
  uint32_t backslashes = 0;
  for (uint32_t i = 0; i < argument.length(); ++i) {
    const char c = argument[i];
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(2 * backslashes + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    quoted.append(c);
    backslashes = 0;
  }
  // The closing quote follows, so trailing backslashes are doubled or they would escape it.
  quoted.append(2 * backslashes, '\\');
  quoted.append('"');
  return quoted;
}

}  // namespace tw::sys
