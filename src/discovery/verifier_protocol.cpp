/*
 * Builds the command that asks a JVM for its system properties and judges what it prints back.
 * expectedProperties turns a descriptor into name and value pairs; verifierCommand puts the names
 * on the command line, and compareVerifierOutput checks the answer line by line. Answers carry no
 * names, so both must get the same list in the same order. Values that set a version bound go to
 * version_order, the rest are compared as text here.
 */
#include "discovery/verifier_protocol.h"

#include "base/paths.h"
#include "core/log.h"
#include "core/token_expander.h"
#include "discovery/version_order.h"

namespace tw {

namespace {

constexpr char kTrimmed[] = " \t\r\n";
constexpr char kPrefixMark[] = "...";
constexpr uint32_t kPrefixMarkLength = 3;

String trimmed(const String& text) {
  uint32_t first = text.findFirstNotOf(kTrimmed);
  // Text of blanks alone ends here, so the length computed below never starts from npos.
  if (first == String::npos) return String();
  uint32_t last = text.findLastNotOf(kTrimmed);
  return text.substr(first, last - first + 1);
}

// Hands out the lines of a text one by one, without copying the rest.
class LineReader {
 public:
  // Keeps a reference into text, which must outlive the reader; a temporary would leave it
  // dangling.
  explicit LineReader(const String& text) : text_(text.str()) {}

  // A final LF opens no further line: "a\n" is one line, "a\n\n" is two, the second empty.
  bool more() const { return position_ < text_.size(); }

  // The text up to the next LF (which is consumed), CR bytes dropped,
  // trimmed at both ends.
  String next() {
    size_t end = text_.find('\n', position_);
    if (end == std::string::npos) end = text_.size();
    std::string line;
    line.reserve(end - position_);
    for (size_t i = position_; i < end; ++i) {
      if (text_[i] != '\r') line += text_[i];
    }
    position_ = end < text_.size() ? end + 1 : end;
    return trimmed(String(std::move(line)));
  }

 private:
  const std::string& text_;
  size_t position_ = 0;
};

// A class path in double quotes, quotes doubled for the string argument.
String classPathArgument(const String& classPath) {
  const uint32_t length = classPath.length();
  // The length test keeps a single quote from counting as both the opening and the closing one.
  // With both present, each side ends up with three quotes.
  if (length >= 2 && classPath[0] == '"' && classPath[length - 1] == '"') {
    return "\"\"" + classPath + "\"\"";
  }
  return classPath;
}

}  // namespace

ExpectedProperties expectedProperties(RunContext& context, const TagFile& descriptor) {
  ExpectedProperties expected;
  const int32_t count = descriptor.valueCount("JVM_PROPERTIES");
  for (int32_t i = 0; i < count; ++i) {
    const String line = descriptor.value("JVM_PROPERTIES", static_cast<uint32_t>(i));
    // The first equals sign splits, so a=b=c gives the name a and the value b=c.
    const uint32_t equals = line.find('=');
    String name = equals == String::npos ? String() : trimmed(line.substr(0, equals));
    if (name.empty()) {
      logMessage(
          context,
          "Invalid JVM_PROPERTIES setting (" + line + ") in JVM File " + descriptor.sourceName(),
          kLogWarning);
      continue;
    }
    const String value = trimmed(line.substr(equals + 1));
    // Used for the check only: propertyMatches reads the version again from the stored text.
    std::vector<String> version;
    VersionBound bound = VersionBound::kNone;
    if (isMinimumVersion(value) && !readMinimumVersion(value, version)) {
      // Kept, so that it rejects every JVM: dropping it would accept any.
      logMessage(context,
                 "Invalid minimum version (" + line + ") in JVM_PROPERTIES of JVM File " +
                     descriptor.sourceName() + ": write >= and a version such as 11 or 1.8",
                 kLogWarning);
    } else if (versionBoundOf(value) != VersionBound::kNone &&
               !readVersionBound(value, bound, version)) {
      logMessage(context,
                 "Invalid maximum version (" + line + ") in JVM_PROPERTIES of JVM File " +
                     descriptor.sourceName() + ": write < or <= and a version such as 22",
                 kLogWarning);
    }
    // Reached after either warning too. A repeated name stays a separate entry, because each entry
    // is matched with its own answer line.
    expected.push_back({name, value});
  }
  return expected;
}

String verifierCommand(const String& home, const String& classPath, const String& className,
                       const ExpectedProperties& expected) {
  // The home is data: no pass of the launch command may read tokens in it.
  String command = "\"" + literalPath(home);
  // The empty test must come first: length() - 1 would wrap around for an empty home.
  if (home.empty() || home[home.length() - 1] != kPathSeparator) command.append(kPathSeparator);
  command.append("@JVM_EXE@\" %CP%(");
  command.append(classPathArgument(classPath));
  command.append(") ");
  command.append(" @REQ_JAVA_ARGS@ ");
  command.append(className);
  for (const ExpectedProperty& property : expected) command.append(' ').append(property.name);
  return command;
}

bool propertyMatches(const String& reported, const String& expected) {
  // Version marks go before the prefix mark, so ">=11..." is a version that cannot be read and
  // matches nothing, not a prefix.
  if (versionBoundOf(expected) != VersionBound::kNone) {
    VersionBound bound = VersionBound::kNone;
    std::vector<String> version;
    return readVersionBound(expected, bound, version) &&
           meetsVersionBound(reported, bound, version);
  }
  const uint32_t length = expected.length();
  // The length test keeps the subtraction from wrapping. For "1.8..." the length 6 leaves a prefix
  // of 3 characters.
  if (length >= kPrefixMarkLength &&
      expected.compare(length - kPrefixMarkLength, kPrefixMarkLength, kPrefixMark) == 0) {
    const uint32_t prefixLength = length - kPrefixMarkLength;
    return reported.length() >= prefixLength &&
           reported.compare(0, prefixLength, expected, 0, prefixLength) == 0;
  }
  return reported == expected;
}

VerifierAnswer compareVerifierOutput(const String& output, const ExpectedProperties& expected,
                                     String& lastLine) {
  LineReader reader(output);
  // Cleared first, so that empty output does not leave the caller's old text in place.
  lastLine = String();
  bool marked = false;
  while (!marked && reader.more()) {
    lastLine = reader.next();
    marked = lastLine == kVerifierMarker;
  }
  if (!marked) return VerifierAnswer::kNoMarker;
  for (const ExpectedProperty& property : expected) {
    if (!reader.more()) break;
    lastLine = reader.next();
    // Stops at the first mismatch, which leaves the offending value in lastLine.
    if (!propertyMatches(lastLine, property.value)) return VerifierAnswer::kDiffers;
  }
  return VerifierAnswer::kMatches;
}

bool verifierAnswerValues(const String& output, size_t count, std::vector<String>& values) {
  LineReader reader(output);
  bool marked = false;
  while (!marked && reader.more()) marked = reader.next() == kVerifierMarker;
  if (!marked) return false;
  // Without a marker values stays as it was; a short answer leaves the lines read so far in it, so
  // use it only on true.
  values.clear();
  while (values.size() < count && reader.more()) values.push_back(reader.next());
  return values.size() == count;
}

}  // namespace tw
