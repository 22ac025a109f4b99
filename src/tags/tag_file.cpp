/*
 * Reads tag text into an ordered list of named value lists and writes it back. parse picks one
 * encoding for the section, then hands each non-blank line to readTagLine, which stores a single
 * value or lets readBlock take further lines from the same source. The list keeps the order and
 * owns the tags, while a name index holds iterators into it, so additions and removals must change
 * both. Parsing does not clear earlier tags: a second parse adds to them and replaces those of the
 * same name.
 */
#include "tags/tag_file.h"

#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "base/exceptions.h"
#include "base/numbers.h"
#include "base/utf8.h"
#include "core/log.h"
#include "tags/tag_text.h"

namespace tw {

namespace {

// Shared by readBlock and write, so what closes a block on reading is what is written.
const char kBlockEnd[] = "/:";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reading trims lines, so blanks at either end survive only inside quotes; an empty value needs
// them to be visible at all.
bool needsQuotes(const String& value) {
  if (value.empty()) return true;
  if (isBlank(value[0]) || isBlank(value[value.length() - 1])) return true;
  return value.find('"') != String::npos;
}

// Doubles every inner quote, as the quoted form requires: a"b becomes "a""b", while plain text
// passes unchanged.
String writtenValue(const String& value) {
  if (!needsQuotes(value)) return value;
  String quoted("\"");
  for (uint32_t i = 0; i < value.length(); ++i) {
    if (value[i] == '"') quoted.append('"');
    quoted.append(value[i]);
  }
  quoted.append('"');
  return quoted;
}

}  // namespace

// Whether the bytes from the reader's position on (so many, or all for a
// negative length) are valid UTF-8; the reader is left where it was.
bool restIsUtf8(ByteReader& reader, int32_t length) {
  const uint64_t start = reader.position();
  std::string bytes;
  // A negative length makes the first test true for every i, so only the end of the bytes stops
  // the loop.
  for (int64_t i = 0; length < 0 || i < length; ++i) {
    const int byte = reader.next();
    if (byte == ByteReader::kEnd) break;
    bytes += static_cast<char>(byte);
  }
  const bool utf8 = isValidUtf8(bytes);
  reader.seek(start);
  return utf8;
}

// Reads lines as launcher text (see sys::textFromFile) and counts the bytes
// taken, so that the reader knows its position without asking after every
// line.
class TagFile::LineSource {
 public:
  LineSource(ByteReader& reader, bool utf8) : reader_(reader), utf8_(utf8) {}

  // Peeking takes no byte, so the count in consumed_ stays right.
  bool atEnd() { return reader_.peek() == ByteReader::kEnd; }

  int64_t consumed() const { return consumed_; }

  // The next line without its LF and CR bytes, trimmed.
  String readLine() {
    std::string bytes;
    for (;;) {
      const int byte = reader_.next();
      if (byte == ByteReader::kEnd) break;
      // Counted before CR and LF are dropped, so the total matches positions in the source: "A: b"
      // with CR LF counts 6 bytes but gives 4 characters.
      ++consumed_;
      if (byte == '\n') break;
      if (byte != '\r') bytes.push_back(static_cast<char>(byte));
    }
    return sys::textFromFile(trimBlanks(String(std::move(bytes))), utf8_);
  }

 private:
  ByteReader& reader_;
  bool utf8_;
  int64_t consumed_ = 0;
};

TagFile::TagFile(const String& fileName) { load(fileName); }

void TagFile::load(const String& fileName) {
  FileReader reader;
  if (!reader.open(fileName).ok()) {
    throw LauncherException("Unable to load input file: " + fileName);
  }
  parse(reader, fileName, 0, -1);
}

void TagFile::parse(ByteReader& reader, const String& sourceName, int32_t offset, int32_t length) {
  sourceName_ = sourceName;
  lineNumber_ = 0;
  if (offset < 0 || !reader.seek(static_cast<uint64_t>(offset))) {
    throw LauncherException("Unable to read tag file.");
  }
  // The seek must come first: the encoding check starts at the reader's current position and
  // returns there.
  LineSource source(reader, restIsUtf8(reader, length));
  while (!source.atEnd()) {
    // Tested between tags only. With a length of 10 and lines of 6 bytes, the second line starts
    // at 6 and is read whole; at 12 the loop stops.
    if (length >= 0 && source.consumed() >= length) break;
    if (lineNumber_ < std::numeric_limits<int32_t>::max()) ++lineNumber_;
    const String line = source.readLine();
    if (!line.empty()) readTagLine(source, line);
  }
}

void TagFile::parseText(const String& text, const String& sourceName) {
  MemoryReader reader(text);
  parse(reader, sourceName, 0, -1);
}

// Splits at the first colon, so a value may hold more of them: "HOME: C:\jre" gives HOME and
// C:\jre.
void TagFile::readTagLine(LineSource& source, const String& line) {
  const uint32_t colon = line.find(':');
  if (colon == String::npos) syntaxError(lineNumber_, "Missing colon at the end of the tag name.");
  const String name = trimBlanks(line.substr(0, colon));
  // Removing first meets addTag's need for an absent name and moves a redefined tag to the end,
  // even when an empty block follows.
  removeTag(name);
  if (colon + 1 == line.length()) {
    readBlock(source, name);
    return;
  }
  // The line is trimmed and goes on after the colon, so there is a non-blank character to find.
  uint32_t start = line.findFirstNotOf(" \t", colon + 1);
  String value;
  if (line[start] == '"') {
    ++start;
    value = readQuotedString(line, start);
  } else {
    value = line.substr(start);
  }
  addTag(name).values.append(value);
}

void TagFile::readBlock(LineSource& source, const String& name) {
  // Kept because lineNumber_ moves on with the block; an unclosed block is reported at the line
  // that opened it.
  const int32_t blockLine = lineNumber_;
  for (;;) {
    if (source.atEnd()) syntaxError(blockLine, "Missing /: tag completer.");
    if (lineNumber_ < std::numeric_limits<int32_t>::max()) ++lineNumber_;
    String line = source.readLine();
    if (!line.empty() && line[0] == '"') {
      uint32_t start = 1;
      line = readQuotedString(line, start);
    }
    if (line.empty()) continue;
    if (line == kBlockEnd) return;
    // The first value creates the tag, which is why a block without values leaves none.
    appendValue(name, line);
  }
}

void TagFile::syntaxError(int32_t line, const char* reason) const {
  const String text = "Syntax error in " + sourceName_ + " at line " +
                      String(std::to_string(line)) + " ==> " + reason;
  throw TagSyntaxError(text);
}

// The pointer stays valid while other tags come and go, since list nodes do not move; removing
// this tag ends it.
const TagFile::Tag* TagFile::find(const String& name) const {
  const auto found = byName_.find(name.str());
  return found == byName_.end() ? nullptr : &*found->second;
}

TagFile::Tag& TagFile::findOrAdd(const String& name) {
  const auto found = byName_.find(name.str());
  if (found != byName_.end()) return *found->second;
  return addTag(name);
}

TagFile::Tag& TagFile::addTag(const String& name) {
  tags_.push_back(Tag{name, StringList()});
  // emplace keeps an existing entry, so adding a name twice would leave the index on the older
  // tag.
  byName_.emplace(name.str(), std::prev(tags_.end()));
  return tags_.back();
}

// An empty result can also be a stored empty value; valueCount tells the two apart.
String TagFile::value(const String& name, uint32_t index) const {
  const Tag* tag = find(name);
  if (!tag || index >= static_cast<uint32_t>(tag->values.count())) return String();
  return tag->values.at(static_cast<int32_t>(index));
}

int32_t TagFile::valueCount(const String& name) const {
  const Tag* tag = find(name);
  return tag ? tag->values.count() : 0;
}

bool TagFile::boolValue(const String& name, bool defaultValue) const {
  const String first = value(name, 0);
  int16_t number = 0;
  if (first.empty() || !parseShort(first, number)) return defaultValue;
  return number != 0;
}

// Changes the tag in place, so unlike a redefinition in the text it keeps its position.
void TagFile::setValue(const String& name, const String& value) {
  StringList& values = findOrAdd(name).values;
  while (values.count() > 1) values.removeAt(values.count() - 1);
  if (values.count() == 0) {
    values.append(value);
  } else {
    *values.get(0) = value;
  }
}

void TagFile::appendValue(const String& name, const String& value) {
  findOrAdd(name).values.append(value);
}

void TagFile::setBoolValue(const String& name, bool value) { setValue(name, value ? "1" : "0"); }

void TagFile::removeTag(const String& name) {
  const auto found = byName_.find(name.str());
  if (found == byName_.end()) return;
  // The list node goes first, while the index entry still holds its iterator.
  tags_.erase(found->second);
  byName_.erase(found);
}

StringList TagFile::tagNames() const {
  StringList names;
  for (const Tag& tag : tags_) names.append(tag.name);
  return names;
}

sys::Result TagFile::write(const String& fileName) const {
  sys::File file;
  sys::Result result = file.replace(fileName, sys::File::kText);
  // A line at a time; a failed write at any line, or a failed close,
  // fails the whole file, which then replaces nothing.
  const auto line = [&](const String& text) {
    // After a failure the remaining calls do nothing, so result keeps the first error, including
    // one from replace.
    if (result.ok()) result = file.write(text + "\n");
  };
  for (const Tag& tag : tags_) {
    const int32_t count = tag.values.count();
    if (count == 0) continue;
    if (count == 1) {
      line(tag.name + ":  " + writtenValue(tag.values.at(0)));
      continue;
    }
    line(tag.name + ":");
    for (int32_t v = 0; v < count; ++v) line("  " + writtenValue(tag.values.at(v)));
    line(kBlockEnd);
  }
  if (result.ok()) return file.close();
  file.discard();
  return result;
}

}  // namespace tw
