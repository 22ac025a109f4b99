/*
 * Checks the tag files of a payload, and the payload as a whole, for what would fail when the
 * launcher runs, and collects the faults as findings. Checker::run takes the files in order: it
 * parses each tag file with the launcher's own reader, scans the text again for line numbers, and
 * then applies the checks for the file's type. The current file and its line table are shared
 * state that report() and the checks rely on, so both are set before any check of a file. Rules
 * that span several files come last, some of them only when the payload is said to be complete.
 */
#include "payload_check.h"

#include <algorithm>
#include <map>
#include <memory>

#include "base/exceptions.h"
#include "command_line.h"
#include "core/token_expander.h"
#include "instructions/instructions.h"
#include "launch/launch_script.h"
#include "launch/script_arguments.h"
#include "payload/file_layout.h"
#include "tags/tag_file.h"
#include "tags/tag_text.h"

namespace twpack {

namespace {

const char* const kInstructionsTags[] = {"INSTRUCTIONS", "DESC", "COMMENT"};
const char* const kLaunchScriptTags[] = {"COMMAND",      "DISPLAY_CONSOLE", "AUTO_SET_WORKING_DIR",
                                         "DESC",         "ARCHIVE",         "NO_JVM_MESSAGE",
                                         "DOWNLOAD_URL", "COMMENT"};
// A tag outside this list is only a warning, whereas the two lists above make an unknown tag an
// error.
const char* const kDescriptorTags[] = {"DESC",           "COMMENT",
                                       "JVM_EXE",        "JVM_PROPERTIES",
                                       "PLATFORM_HINT",  "PATH_HINT",
                                       "SEARCH_ALL",     "SEARCH_PLATFORM_PATHS",
                                       "CLASSPATH",      "CLASSPATH_SEPARATOR",
                                       "SYSTEM",         "SYSTEM_SEPARATOR",
                                       "INIT_JAVA_HEAP", "MAX_JAVA_HEAP",
                                       "USE_CP_ENV_VAR", "CP_ENV_VAR",
                                       "JVM_CLASSPATH",  "REQ_JAVA_ARGS",
                                       "JVM_HOME",       "JVM_FILE",
                                       "JVM_TEMP",       "SET_ENV_FOR_WIZARD"};

// The array's length is deduced from the argument, so a tag added to a list needs no count to be
// changed.
template <size_t N>
std::vector<tw::String> names(const char* const (&list)[N]) {
  return std::vector<tw::String>(list, list + N);
}

tw::String decimal(int64_t value) { return tw::String(std::to_string(value)); }

// Where each tag and each of its values stands in the text, read as the
// tag reader reads it: the last definition of a tag counts.
struct TagLines {
  std::map<std::string, int32_t> tagLine;
  // Position i holds the line of value i, so a value's index in the tag file also finds its line.
  std::map<std::string, std::vector<int32_t>> valueLines;

  int32_t of(const tw::String& tag, int32_t value = -1) const {
    if (value >= 0) {
      auto found = valueLines.find(tag.str());
      if (found != valueLines.end() && value < static_cast<int32_t>(found->second.size())) {
        return found->second[static_cast<size_t>(value)];
      }
    }
    auto found = tagLine.find(tag.str());
    return found == tagLine.end() ? 0 : found->second;
  }
};

// Made for a single run: the findings add up in the object, and the files are held by reference,
// so they must outlive it.
class Checker {
 public:
  Checker(const std::vector<CheckedFile>& files, bool complete)
      : files_(files), complete_(complete) {}

  std::vector<Finding> run() {
    for (const CheckedFile& file : files_) {
      // Other files are not parsed, but they still count when ids and types are looked up.
      if (!tw::isTagFileType(file.type)) continue;
      current_ = &file;
      tw::TagFile tags;
      try {
        tags.parseText(tw::String(file.text), file.source);
      } catch (const tw::LauncherException& failure) {
        // The reader's message is reported without a line of its own. The other files are still
        // checked, so one broken file does not hide their faults.
        report(0, true, failure.message());
        continue;
      }
      // Must come before the checks, which look up their lines here. The scan also reports text
      // after a closing quote, so those findings precede the others of the same file.
      lines_ = scanLines(file.text);
      if (file.type == tw::kInstructionsFile) checkInstructions(tags);
      if (file.type == tw::kLaunchScriptFile) checkLaunchScript(tags);
      if (file.type == tw::kJvmDescriptorFile) checkDescriptor(tags);
    }
    checkRuntimes();
    if (complete_) checkWhole();
    return findings_;
  }

 private:
  void report(int32_t line, bool error, const tw::String& message) {
    // Without a current file, the finding is placed at the payload as a whole.
    findings_.push_back(
        {current_ ? current_->source : tw::String("payload"), line, error, message});
  }

  // Line numbers, and the quoted values whose closing quote comes before
  // the end of their line: the tag reader drops what follows it.
  TagLines scanLines(const std::string& text) {
    TagLines found;
    std::vector<std::string> all;
    size_t start = 0;
    // The bound is inclusive, so a last line without a newline is kept, and a text that ends in a
    // newline yields one more empty line, which the second loop skips.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line;
      for (size_t i = start; i < end; ++i) {
        // Carriage returns are dropped, so that lines ending in CR LF compare like the others.
        if (text[i] != '\r') line += text[i];
      }
      all.push_back(line);
      start = end + 1;
    }
    std::string block;  // the tag whose block is open
    for (size_t i = 0; i < all.size(); ++i) {
      const int32_t number = static_cast<int32_t>(i + 1);
      const tw::String line = tw::trimBlanks(tw::String(all[i]));
      if (line.empty()) continue;
      // Inside a block each line that is not blank is one value, even when it contains a colon;
      // only /: closes the block.
      if (!block.empty()) {
        if (line == "/:") {
          block.clear();
          continue;
        }
        checkQuotedTrail(line, 0, number);
        found.valueLines[block].push_back(number);
        continue;
      }
      const uint32_t colon = line.find(':');
      if (colon == tw::String::npos) continue;
      const std::string name = tw::trimBlanks(line.substr(0, colon)).str();
      found.tagLine[name] = number;
      // A repeated tag starts again, so that the lines of an earlier definition do not shift those
      // of the values that count.
      found.valueLines[name].clear();
      // The line is trimmed, so a colon at its end means that the values follow on lines of their
      // own, up to /: on a line by itself.
      if (colon + 1 == line.length()) {
        block = name;
        continue;
      }
      found.valueLines[name].push_back(number);
      // The trimmed line goes on after its colon, so there is a first character that is no blank.
      // The quote test applies to that character.
      checkQuotedTrail(line, line.findFirstNotOf(" \t", colon + 1), number);
    }
    return found;
  }

  // Acts only when the value begins with a double quote. Reading the quoted string moves position
  // past its closing quote, and whatever but blanks remains is the dropped part: for "a" b that is
  // b.
  void checkQuotedTrail(const tw::String& line, uint32_t start, int32_t number) {
    if (start >= line.length() || line[start] != '"') return;
    uint32_t position = start + 1;
    try {
      tw::readQuotedString(line, position);
    } catch (const tw::LauncherException&) {
      return;  // the parse of the whole file reports it
    }
    // The limit keeps the start of the rest within the line when the closing quote is its last
    // character.
    const tw::String rest = tw::trimBlanks(line.substr(std::min(position, line.length())));
    if (!rest.empty()) {
      report(number, true,
             "the value ends at the double quote before \"" + rest +
                 "\", which is dropped: double every double quote inside a quoted value");
    }
  }

  // Names are compared exactly, so a tag in another case is unknown as well. The caller decides
  // whether that is an error or a warning.
  void checkTagNames(const tw::TagFile& tags, const std::vector<tw::String>& known, bool error) {
    const tw::StringList present = tags.tagNames();
    for (int32_t i = 0; i < present.count(); ++i) {
      const tw::String& name = present.at(i);
      if (std::find(known.begin(), known.end(), name) != known.end()) continue;
      tw::String message = "unknown tag " + name;
      const tw::String nearest = nearestName(name, known);
      if (!nearest.empty()) message += " (did you mean " + nearest + "?)";
      report(lines_.of(name), error, message);
    }
  }

  // Gives the first file with the id in payload order, or null. The pointer leads into files_ and
  // is not owned.
  const CheckedFile* entryWithId(int32_t id) const {
    for (const CheckedFile& file : files_) {
      if (file.id == id) return &file;
    }
    return nullptr;
  }

  bool hasType(int32_t type) const {
    return std::any_of(files_.begin(), files_.end(),
                       [type](const CheckedFile& file) { return file.type == type; });
  }

  // A literal descriptor id of ILAUNCH or VERIFY must be a descriptor of
  // the payload.
  void checkDescriptorId(const tw::String& word, const tw::String& command, int32_t line) {
    // In an incomplete payload the id may belong to a file that is still to be added, so nothing
    // is reported. A word with @ is no literal id.
    if (!complete_ || word.find('@') != tw::String::npos) return;
    int32_t id = 0;
    if (!parseInt32(word, id)) return;
    const CheckedFile* entry = entryWithId(id);
    if (!entry) {
      report(line, true, command + " names the id " + word + ", which no file of the payload has");
    } else if (entry->type != tw::kJvmDescriptorFile) {
      report(
          line, true,
          command + " names the id " + word + " of " + entry->source + ", which is no descriptor");
    }
  }

  void checkInstructions(const tw::TagFile& tags) {
    checkTagNames(tags, names(kInstructionsTags), true);
    const int32_t count = tags.valueCount("INSTRUCTIONS");
    if (count == 0) {
      report(0, true, "no INSTRUCTIONS: a run does nothing and exits with 0");
      return;
    }
    // The labels are gathered in a pass of their own, because a jump may lead forward to a label
    // further down.
    std::vector<tw::String> labels;
    for (int32_t i = 0; i < count; ++i) {
      const tw::String line = tags.value("INSTRUCTIONS", static_cast<uint32_t>(i));
      if (line[0] == ':') labels.push_back(line.substr(1));
    }
    const tw::StringList commandList = tw::instructionCommandNames();
    std::vector<tw::String> commands;
    for (int32_t i = 0; i < commandList.count(); ++i) commands.push_back(commandList.at(i));
    for (int32_t i = 0; i < count; ++i) {
      const tw::String text = tags.value("INSTRUCTIONS", static_cast<uint32_t>(i));
      const int32_t line = lines_.of("INSTRUCTIONS", i);
      uint32_t position = 0;
      tw::String command;
      // Moves position past the command, so that the arguments are read from there.
      tw::nextToken(text, position, command);
      // Label lines and comments hold no instruction to check.
      if (command[0] == ':' || command == "//") continue;
      if (!tw::isInstructionCommand(command)) {
        tw::String message = "unknown instruction " + command;
        const tw::String nearest = nearestName(command, commands);
        if (!nearest.empty()) message += " (did you mean " + nearest + "?)";
        report(line, true, message);
        continue;
      }
      std::vector<tw::String> words;
      if (command == "LAUNCH") {
        // The file name may be a quoted string with blanks.
        const uint32_t start = text.findFirstNotOf(" \t", position);
        // The quoted name becomes one word with its quotes, so LAUNCH "my script.txt" 5 has two
        // arguments and not three. Without a closing quote, the rest of the line is taken as the
        // name.
        if (start != tw::String::npos && text[start] == '"') {
          const uint32_t close = text.find('"', start + 1);
          words.push_back(
              text.substr(start, close == tw::String::npos ? tw::String::npos : close - start + 1));
          // Continues after the closing quote; at the end of the text the loop below finds no more
          // words.
          position = close == tw::String::npos ? text.length() : close + 1;
        }
      }
      for (tw::String word; tw::nextToken(text, position, word);) words.push_back(word);
      checkInstruction(command, words, labels, line);
    }
  }

  void checkInstruction(const tw::String& command, const std::vector<tw::String>& words,
                        const std::vector<tw::String>& labels, int32_t line) {
    // The least number of arguments for each command. More are accepted here, and a command that
    // is not listed, such as SET, has no minimum.
    static const std::map<std::string, size_t> kArguments = {
        {"FIND_JVM", 2}, {"VERIFY", 3},           {"INSTALL_JVM", 1}, {"LAUNCH", 2},
        {"ILAUNCH", 2},  {"EXECUTE_LAUNCHER", 1}, {"GOTO", 1},        {"JMP0", 2},
        {"EXIT", 1},     {"INITIALIZE_UI", 0}};
    const auto expected = kArguments.find(command.str());
    if (expected != kArguments.end() && words.size() < expected->second) {
      report(line, true,
             command + " needs " + decimal(static_cast<int64_t>(expected->second)) +
                 (expected->second == 1 ? " argument" : " arguments"));
      // The checks below index words directly, up to words[2] for VERIFY, and depend on this
      // return for short argument lists.
      return;
    }
    // SET A=1 passes at once, since its last word holds the sign. SET A = b does not, so the loop
    // looks through the other words and finds the sign there.
    if (command == "SET" && (words.empty() || words.back().find('=') == tw::String::npos)) {
      bool equals = false;
      for (const tw::String& word : words) equals = equals || word.find('=') != tw::String::npos;
      if (!equals) report(line, true, "SET needs a variable, = and a value");
    }
    auto checkLabel = [&](const tw::String& label) {
      // A label with @ is not literal and cannot be compared with the label lines.
      if (label.find('@') != tw::String::npos) return;
      if (std::find(labels.begin(), labels.end(), label) == labels.end()) {
        report(line, true, command + " jumps to the label " + label + ", but no line is :" + label);
      }
    };
    if (command == "GOTO") checkLabel(words[0]);
    if (command == "JMP0") checkLabel(words[1]);
    if (command == "ILAUNCH") checkDescriptorId(words[0], command, line);
    if (command == "VERIFY") checkDescriptorId(words[2], command, line);
  }

  void checkLaunchScript(const tw::TagFile& tags) {
    checkTagNames(tags, names(kLaunchScriptTags), true);
    if (tags.valueCount("COMMAND") == 0 || tags.value("COMMAND").empty()) {
      report(lines_.of("COMMAND"), true, "no COMMAND: LAUNCH has nothing to run");
    }
    for (const char* tag : {"COMMAND", "ARCHIVE"}) {
      if (tags.valueCount(tag) == 0) continue;
      checkTemplate(tags.value(tag), tag);
    }
  }

  // The functions of a template, read with the launcher's scanner and
  // argument reader; nothing is computed.
  class TemplateReader : public tw::TokenExpander {
   public:
    // Also set when the call stands inside the arguments of another function, at whatever depth.
    bool usesApplicationArchive = false;
    std::vector<std::pair<tw::String, tw::String>> properties;  // SYSTEMPROP name and value

   protected:
    // start is the position of the percent sign and end the one just after the name. In
    // %LITERAL(x) at the start of the text they are 0 and 8, so the arguments are read from 9.
    void resolve(tw::String& text, char, uint32_t start, uint32_t& end) override {
      const tw::String name = text.substr(start + 1, end - start - 1);
      const tw::LaunchFunction* function = tw::findLaunchFunction(name);
      if (!function) fail("Invalid function name (" + name + ").");
      const tw::ParsedArguments parsed = tw::parseArguments(text, end + 1);
      if (parsed.error) {
        fail(tw::String(parsed.error) + " (near character " + decimal(parsed.errorPosition) + ")");
      }
      // The count is checked before any argument is used, so that the code below can rely on it.
      if (!function->takes(parsed.arguments.count())) fail(function->wrongCount);
      if (name == "APPLICATION_ARCHIVE" && parsed.arguments.count() == 0) {
        usesApplicationArchive = true;
      }
      if (name == "SYSTEMPROP") {
        properties.emplace_back(parsed.arguments.at(0), parsed.arguments.at(1));
      }
      // The argument of LITERAL is not searched for calls. For the other functions each argument
      // gets its own reader, and a fault inside it is thrown through this one and reported for the
      // same tag.
      if (name != "LITERAL") {
        // Calls inside the arguments run too, once the value is inserted.
        for (int32_t i = 0; i < parsed.arguments.count(); ++i) {
          TemplateReader inner;
          inner.expand(parsed.arguments.at(i), '%');
          usesApplicationArchive = usesApplicationArchive || inner.usesApplicationArchive;
        }
      }
      // Blanks in place of the call keep the positions of what follows.
      replaceToken(text, start, parsed.end - 1, tw::String(parsed.end - start, ' '), end);
    }

   private:
    [[noreturn]] static void fail(const tw::String& message) {
      // Uses the launcher's exception type, so that checkTemplate handles these faults and those
      // of the scanner in one place.
      throw tw::LauncherException("Launch script error: " + message);
    }
  };

  void checkTemplate(const tw::String& text, const char* tag) {
    TemplateReader reader;
    const int32_t line = lines_.of(tag);
    try {
      reader.expand(text, '%');
    } catch (const tw::LauncherException& failure) {
      // Reading stops at the first fault, so a template yields one such finding at a time, and its
      // properties are not judged.
      report(line, true, tw::String(tag) + ": " + failure.message());
      return;
    }
    // Only the first use in the payload is remembered. Whether it is a fault depends on the other
    // files, so checkWhole decides and fills in the message left empty here.
    if (reader.usesApplicationArchive && !usesApplicationArchive_) {
      usesApplicationArchive_ = true;
      applicationArchiveUse_ = {current_->source, line, true, tw::String()};
    }
    for (const auto& [name, value] : reader.properties) {
      const bool blank = value.findFirstOf(" \t") != tw::String::npos;
      // Both the first and the last character must be quotes, so "a b" passes while a b and "a" b
      // are reported. The length test keeps a lone quote from counting as both.
      const bool quoted =
          value.length() >= 2 && value[0] == '"' && value[value.length() - 1] == '"';
      if (blank && !quoted) {
        report(line, true,
               "the value of the property " + name +
                   " holds a blank outside double quotes: the JVM reads the rest as the main "
                   "class; write it between double quotes inside the argument");
      }
    }
  }

  void checkDescriptor(const tw::TagFile& tags) {
    checkTagNames(tags, names(kDescriptorTags), false);
    // A missing JVM_EXE and an empty one are treated alike.
    if (tags.value("JVM_EXE").empty()) {
      report(lines_.of("JVM_EXE"), true, "no JVM_EXE: no JVM home can be checked");
    }
    for (const char* tag : {"CLASSPATH", "CLASSPATH_SEPARATOR"}) {
      // Only the presence of the tag is tested here; an empty value raises no finding.
      if (tags.valueCount(tag) == 0) {
        report(0, true,
               tw::String("no ") + tag +
                   ": the verifier's class path cannot be written, so every "
                   "candidate fails its verification");
      }
    }
    const int32_t count = tags.valueCount("JVM_PROPERTIES");
    if (count == 0) {
      report(0, false, "no JVM_PROPERTIES: any JVM of the right layout is taken");
    }
    for (int32_t i = 0; i < count; ++i) {
      const tw::String line = tags.value("JVM_PROPERTIES", static_cast<uint32_t>(i));
      // The name ends at the first equals sign, so java.version=>=11 splits into java.version and
      // the bound >=11.
      const uint32_t equals = line.find('=');
      if (equals == tw::String::npos || tw::trimBlanks(line.substr(0, equals)).empty()) {
        report(lines_.of("JVM_PROPERTIES", i), true,
               "JVM_PROPERTIES: \"" + line + "\" is no NAME=VALUE; the launcher ignores it");
        continue;
      }
      const tw::String value = tw::trimBlanks(line.substr(equals + 1));
      // The length of the comparison sign: 2 for >= and <=, 1 for <, and 0 for a plain value,
      // which is not checked further. The longer signs are tried first, as <=17 would otherwise
      // leave =17, which is no version.
      uint32_t mark = 0;
      if (value.compare(0, 2, ">=") == 0 || value.compare(0, 2, "<=") == 0) {
        mark = 2;
      } else if (value.length() > 0 && value[0] == '<') {
        mark = 1;
      }
      if (mark == 0) continue;
      const tw::String version = tw::trimBlanks(value.substr(mark));
      // The bound must begin with a digit and go on with digits, dots and underscores: 1.8.0_292
      // is accepted, while 11-ea or nothing after the sign is not.
      const bool readable = !version.empty() && version[0] >= '0' && version[0] <= '9' &&
                            version.findFirstNotOf("0123456789._") == tw::String::npos;
      if (!readable) {
        report(lines_.of("JVM_PROPERTIES", i), true,
               "JVM_PROPERTIES: \"" + value +
                   "\" is no version bound such as >=11 or <22; it "
                   "rejects every JVM");
      }
    }
  }

  // A launcher unpacks one runtime, found by its type and known by the
  // hash in its name.
  void checkRuntimes() {
    const CheckedFile* first = nullptr;
    for (const CheckedFile& file : files_) {
      if (file.type != tw::kRuntimeArchive) continue;
      // Every further runtime is compared with the first one, so three entries give two findings.
      if (first) {
        findings_.push_back({file.source, 0, true,
                             "a second runtime entry (the first is " + first->source +
                                 "): a launcher file carries one runtime"});
      }
      if (!first) first = &file;
      // The name and the compressed fields are judged only for files marked as indexed; the others
      // still count towards the limit of one.
      if (!file.indexed) continue;
      if (!isRuntimeEntryName(file.name)) {
        findings_.push_back({file.source, 0, true,
                             "the runtime entry's name \"" + file.name +
                                 "\" is not runtime-<SHA-256 of the archive>.zip (pack the "
                                 "folder with --runtime)"});
      }
      if (!file.compressed) {
        findings_.push_back({file.source, 0, true,
                             "the runtime entry is not marked compressed with its file count "
                             "and size (pack the folder with --runtime)"});
      }
    }
  }

  void checkWhole() {
    current_ = nullptr;
    const CheckedFile* firstDescriptor = nullptr;
    for (const CheckedFile& file : files_) {
      // The first descriptor gives the finding about a missing verifier a file to point at.
      if (file.type == tw::kJvmDescriptorFile && !firstDescriptor) firstDescriptor = &file;
    }
    if (!hasType(tw::kInstructionsFile)) {
      // A warning: a payload may be packed in parts, or carry nothing yet.
      findings_.push_back({"payload", 0, false, "no instructions: a run exits with -1"});
    }
    if (firstDescriptor && !hasType(tw::kVerifierArchive)) {
      findings_.push_back({firstDescriptor->source, 0, true,
                           "no verifier in the payload: every JVM candidate fails its "
                           "verification (add Verify.jar with -t verifier)"});
    }
    // This waits until every template has been read, since the use is recorded during the loop
    // over the files.
    if (usesApplicationArchive_ && !hasType(tw::kApplicationArchive)) {
      Finding finding = applicationArchiveUse_;
      finding.message =
          "APPLICATION_ARCHIVE() is used, but the payload has no application archive (add the "
          "jar with -t application)";
      findings_.push_back(finding);
    }
  }

  const std::vector<CheckedFile>& files_;
  // Whether the files are the whole payload. If not, missing files and ids are no fault.
  bool complete_;
  // The tag file being checked, or null while the payload as a whole is judged.
  const CheckedFile* current_ = nullptr;
  // Replaced for each tag file; the lines belong to current_ alone.
  TagLines lines_;
  bool usesApplicationArchive_ = false;
  Finding applicationArchiveUse_;  // where the first use is
  std::vector<Finding> findings_;
};

// The least number of characters to insert, delete or replace to turn a into b, computed with a
// single row of the usual table. After round i, row[j] is the distance from the first i characters
// of a to the first j of b. Two swapped neighbours cost 2, as in DSEC and DESC.
size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten: the old value at j is the diagonal neighbour of the next
      // column.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

bool isRuntimeEntryName(const tw::String& name) {
  const tw::String prefix = "runtime-";
  const tw::String suffix = ".zip";
  // The exact length, 8 + 64 + 4 = 76, is tested first, so the fixed positions below lie within
  // the name.
  if (name.length() != prefix.length() + 64 + suffix.length()) return false;
  if (name.substr(0, prefix.length()) != prefix || name.substr(prefix.length() + 64) != suffix) {
    return false;
  }
  // Only lower-case digits are accepted, so the same hash in capitals is refused.
  return name.substr(prefix.length(), 64).findFirstNotOf("0123456789abcdef") == tw::String::npos;
}

tw::String Finding::text() const {
  tw::String place = source;
  if (line > 0) place += ":" + decimal(line);
  return place + ": " + (error ? tw::String() : tw::String("warning: ")) + message;
}

// The findings come file by file, then those on runtimes, then those on the whole payload; they
// are not sorted by line.
std::vector<Finding> checkPayload(const std::vector<CheckedFile>& files, bool complete) {
  return Checker(files, complete).run();
}

// Warnings alone give false, and so does an empty list.
bool hasErrors(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& finding) { return finding.error; });
}

tw::String nearestName(const tw::String& name, const std::vector<tw::String>& known) {
  tw::String best;
  // Starting at 3 admits only names at most two edits away. Of equally near names the first in
  // known wins, and without a near one the result is empty.
  size_t bestDistance = 3;
  for (const tw::String& candidate : known) {
    const size_t distance = editDistance(name.str(), candidate.str());
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return best;
}

}  // namespace twpack
