// A tag file: ordered, uniquely named tags, each with one or more values.
//
// Text form: "NAME: value" for one value; "NAME:" on its own line opens a
// block of values, one per line, closed by the line "/:". Lines are trimmed,
// blank lines are ignored, CR bytes are dropped. A value that begins with a
// double quote is a quoted string in which two double quotes stand for one.
// A redefined tag replaces the earlier one and moves to the end; a block
// without values leaves the tag absent.
#ifndef TW_TAGS_TAG_FILE_H_
#define TW_TAGS_TAG_FILE_H_

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "base/exceptions.h"
#include "base/string.h"
#include "base/string_list.h"
#include "core/log.h"
#include "core/run_context.h"
#include "platform/byte_reader.h"

namespace tw {

class TagFile {
 public:
  // No tags, empty source name.
  TagFile() = default;

  // Reads the whole file. Throws LauncherException
  // "Unable to load input file: <fileName>" when it cannot be opened, and
  // the errors of parse.
  explicit TagFile(const String& fileName);
  // Reads and parses the file (what the constructor above does).
  void load(const String& fileName);

  TagFile(const TagFile&) = delete;
  TagFile& operator=(const TagFile&) = delete;

  // Adds the tags read from reader, starting at the absolute offset. With a
  // length of 0 or more, reading stops before the first line outside a block
  // that starts at or after offset + length; a block that began before the
  // limit is read to its end. A negative length reads to the end of the
  // bytes. The reader is left where reading stopped. Throws
  // LauncherException: "Unable to read tag file." when the offset cannot be
  // set, the quoted-string error, or a syntax error (also logged at error
  // level) naming sourceName and the line.
  void parse(ByteReader& reader, const String& sourceName, int32_t offset, int32_t length);
  // parse of a whole text.
  void parseText(const String& text, const String& sourceName);

  // The value at index, or an empty string when the tag is absent or has
  // fewer values.
  String value(const String& name, uint32_t index = 0) const;
  int32_t valueCount(const String& name) const;

  // Whether the first value begins with a non-zero 16-bit number; the
  // default when the tag is absent, empty or does not begin with a number.
  bool boolValue(const String& name, bool defaultValue) const;

  // The tag gets exactly this one value; an absent tag is added at the end.
  void setValue(const String& name, const String& value);
  // Adds the value after the tag's last one; an absent tag is added at the end.
  void appendValue(const String& name, const String& value);
  // setValue with "1" or "0".
  void setBoolValue(const String& name, bool value);
  void removeTag(const String& name);

  // Writes all tags in text mode, one write per line, to a new file that
  // then replaces fileName (sys::File::replace: a link there is replaced,
  // not written through). Returns the first failure of creating, writing
  // or closing the file; fileName is then left as it was.
  [[nodiscard]] sys::Result write(const String& fileName) const;

  String sourceName() const { return sourceName_; }

  // The tag names in order, for callers that walk all tags.
  int32_t tagCount() const { return static_cast<int32_t>(tags_.size()); }
  StringList tagNames() const;
  // Calls visit(name, values) for every tag in order, without a lookup by
  // name for each.
  template <typename Visit>
  void forEachTag(Visit visit) const {
    for (const Tag& tag : tags_) visit(tag.name, tag.values);
  }

 private:
  struct Tag {
    String name;
    StringList values;
  };

  class LineSource;

  const Tag* find(const String& name) const;
  Tag& findOrAdd(const String& name);
  // Adds a tag of that name, which must be absent, at the end.
  Tag& addTag(const String& name);
  void readTagLine(LineSource& source, const String& line);
  void readBlock(LineSource& source, const String& name);
  [[noreturn]] void syntaxError(int32_t line, const char* reason) const;

  // The tags in order, and an index by name: a file with many tags must not
  // cost a scan of all of them for every line.
  std::list<Tag> tags_;
  std::unordered_map<std::string, std::list<Tag>::iterator> byName_;
  String sourceName_;
  int32_t lineNumber_ = 0;
};

// A syntax error in a tag file: the text names the file, the line and the
// reason.
class TagSyntaxError : public LauncherException {
 public:
  using LauncherException::LauncherException;
};

// Runs read, a call that reads a tag file; a syntax error it throws goes
// to the run log at error level on its way out.
template <typename Read>
void logSyntaxErrors(RunContext& context, const Read& read) {
  try {
    read();
  } catch (const TagSyntaxError& failure) {
    logMessage(context, failure.message(), kLogError);
    throw;
  }
}

}  // namespace tw

#endif  // TW_TAGS_TAG_FILE_H_
