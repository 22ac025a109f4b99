/*
 * Keeps verifier answers in one text file and reads them back with limits on size, entries and
 * names. recall and remember both first ask available, which settles once per run whether the
 * cache is on and sets folder_, on which filePath, load and store depend. Both then load the whole
 * list; remember stores it again with the new answer in front, recall only when the entry found
 * was not in front already. load turns an unusable file into an empty list, so a bad file costs
 * only its contents, while a failed store switches the cache off for the rest of the run.
 */
#include "cache/remembered_verifications.h"

#include "base/numbers.h"
#include "base/paths.h"
#include "cache/cache_folder.h"
#include "core/log.h"
#include "core/message_text.h"
#include "platform/system.h"

namespace tw {

namespace {

// The file: this header line, one line per entry ("jvm", the executable,
// the identity, the verifier, the number of names, the names, the values,
// separated by tabs), and a last line "end" with the number of entries,
// which tells a whole file from one cut at a line's end. In the fields
// '%', tab, CR, LF and every other control byte are written as %XX.
constexpr char kHeader[] = "tarrowind verified JVMs 1";
constexpr char kEntryWord[] = "jvm";
constexpr char kEndWord[] = "end";
// The word, executable, identity, verifier and number of names; the names start at index 5.
constexpr uint32_t kFixedFields = 5;
constexpr char kHexDigits[] = "0123456789ABCDEF";
// The pause comes before each attempt but the first, so a busy file costs at most 19 pauses, about
// 95 ms.
constexpr uint32_t kReplaceAttempts = 20;
constexpr uint32_t kReplacePause = 5;  // milliseconds

void appendEscaped(String& out, const String& text) {
  for (uint32_t i = 0; i < text.length(); ++i) {
    // Unsigned, because with a signed char bytes from 0x80 up would be negative, count as below
    // 0x20 and index kHexDigits out of range. A tab (0x09) becomes %09 and '%' becomes %25; UTF-8
    // bytes from 0x80 up pass unchanged.
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F || byte == '%') {
      out.append('%').append(kHexDigits[byte >> 4]).append(kHexDigits[byte & 0xF]);
    } else {
      out.append(static_cast<char>(byte));
    }
  }
}

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  // Upper case only, as appendEscaped writes it, so %0a is refused.
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

bool unescape(const String& text, uint32_t begin, uint32_t end, String& out) {
  out = String();
  for (uint32_t i = begin; i < end; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    // appendEscaped never leaves a control byte raw, so one here means the text was not written by
    // it.
    if (byte < 0x20 || byte == 0x7F) return false;
    if (byte != '%') {
      out.append(static_cast<char>(byte));
      continue;
    }
    // The '%' and both digits must lie inside the field: j%4 has only two bytes left at its '%'.
    // For %41 the result is 4 * 16 + 1 = 65, an A.
    if (end - i < 3) return false;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out.append(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

// A count written in decimal digits only, at most limit.
bool parseCount(const String& text, uint32_t limit, uint32_t& count) {
  // Nine digits are at most 999999999, which fits uint32_t, so the sum below cannot overflow.
  if (text.empty() || text.length() > 9) return false;
  count = 0;
  for (uint32_t i = 0; i < text.length(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    count = count * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return count <= limit;
}

// The fields of the line text[begin, end), unescaped.
bool splitFields(const String& text, uint32_t begin, uint32_t end, std::vector<String>& fields) {
  fields.clear();
  uint32_t start = begin;
  while (true) {
    uint32_t tab = text.find('\t', start);
    // find looks through the rest of the whole text, so a tab past end belongs to a later line and
    // the field stops at end.
    if (tab == String::npos || tab > end) tab = end;
    String field;
    if (!unescape(text, start, tab, field)) return false;
    fields.push_back(field);
    // Checked while splitting, so a line full of tabs is given up at the first field beyond 5 + 2
    // * 64 = 133.
    if (fields.size() > kFixedFields + 2 * kMaxRememberedNames) return false;
    if (tab == end) return true;
    start = tab + 1;
  }
}

bool parseEntry(const std::vector<String>& fields, RememberedVerification& entry) {
  uint32_t count = 0;
  // The tests run left to right: fields[4] may be read only once the size is checked, and count is
  // valid only after parseCount. A count of 2 needs 9 fields, names at 5 and 6 and values at 7 and
  // 8.
  if (fields.size() < kFixedFields || fields[0] != kEntryWord ||
      !parseCount(fields[4], kMaxRememberedNames, count) ||
      fields.size() != kFixedFields + 2 * count) {
    return false;
  }
  entry.executable = fields[1];
  entry.identity = fields[2];
  entry.verifier = fields[3];
  entry.names.assign(fields.begin() + kFixedFields, fields.begin() + kFixedFields + count);
  entry.values.assign(fields.begin() + kFixedFields + count, fields.end());
  return !entry.executable.empty();
}

}  // namespace

bool RememberedVerification::asks(const RememberedVerification& other) const {
  return executable == other.executable && identity == other.identity &&
         verifier == other.verifier && names == other.names;
}

String formatRememberedVerifications(const std::vector<RememberedVerification>& entries) {
  String text = kHeader;
  text.append('\n');
  for (const RememberedVerification& entry : entries) {
    text.append(kEntryWord);
    for (const String* field : {&entry.executable, &entry.identity, &entry.verifier}) {
      text.append('\t');
      appendEscaped(text, *field);
    }
    // Only the names are counted; the reader expects as many values, so an entry with fewer would
    // make the whole file damaged. remember() keeps such entries out.
    text.append('\t').append(decimal(static_cast<int64_t>(entry.names.size())));
    for (const std::vector<String>* list : {&entry.names, &entry.values}) {
      for (const String& field : *list) {
        text.append('\t');
        appendEscaped(text, field);
      }
    }
    text.append('\n');
  }
  text.append(kEndWord).append('\t').append(decimal(static_cast<int64_t>(entries.size())));
  text.append('\n');
  return text;
}

bool parseRememberedVerifications(const String& text, std::vector<RememberedVerification>& entries,
                                  String& problem) {
  entries.clear();
  if (text.length() > kMaxRememberedFileBytes) {
    problem = "it is too large";
    return false;
  }
  uint32_t lineEnd = text.find('\n');
  if (lineEnd == String::npos || text.substr(0, lineEnd) != kHeader) {
    problem = "it is not a file of this version";
    return false;
  }
  std::vector<String> fields;
  uint32_t begin = lineEnd + 1;
  while (true) {
    lineEnd = text.find('\n', begin);
    // Each line needs its line feed, so a file cut inside its last line is refused too.
    if (lineEnd == String::npos || !splitFields(text, begin, lineEnd, fields)) {
      problem = "it is damaged";
      entries.clear();
      return false;
    }
    begin = lineEnd + 1;
    uint32_t count = 0;
    if (fields.size() == 2 && fields[0] == kEndWord) {
      // The end line must be the last bytes of the text and its number must match the entries
      // read, so neither added nor lost lines pass.
      if (begin == text.length() && parseCount(fields[1], kMaxRememberedVerifications, count) &&
          count == entries.size()) {
        return true;
      }
      problem = "it is damaged";
      entries.clear();
      return false;
    }
    RememberedVerification entry;
    if (entries.size() >= kMaxRememberedVerifications || !parseEntry(fields, entry)) {
      problem = "it is damaged";
      entries.clear();
      return false;
    }
    entries.push_back(entry);
  }
}

String RememberedVerifications::filePath() const {
  return joinPath(folder_, kRememberedVerificationsFile);
}

bool RememberedVerifications::available() {
  if (state_ != State::kUnknown) return state_ == State::kOn;
  // Off until proved otherwise: the early returns below leave it so, and later calls neither try
  // nor log again.
  state_ = State::kOff;
  String off;
  if (machine_.environmentVariable("TW_NO_CACHE", off) && off == "1") {
    logMessage(context_, "Not using the cache: TW_NO_CACHE is 1", kLogPlain);
    return false;
  }
  if (!openCacheFolder(context_, machine_, folder_)) return false;
  state_ = State::kOn;
  return true;
}

std::vector<RememberedVerification> RememberedVerifications::load() {
  std::vector<RememberedVerification> entries;
  const String path = filePath();
  uint32_t attributes = 0;
  const sys::Result found = sys::fileAttributes(path, attributes);
  // No file yet is the normal first run and gives no log line.
  if (!found.ok() && (found.is(sys::kErrorFileNotFound) || found.is(sys::kErrorPathNotFound))) {
    return entries;
  }
  String problem;
  if (!found.ok()) {
    problem = "it cannot be examined: " + systemErrorText(found.code());
  } else if (attributes & sys::kAttributeDirectory) {
    problem = "it is a folder";
  } else if (!isPrivatePlace(context_, path)) {
    // isPrivatePlace has already logged why.
    return entries;
  } else {
    sys::File file;
    uint64_t size = 0;
    sys::Result result = file.openForReading(path);
    if (result.ok()) result = file.size(size);
    if (!result.ok()) {
      problem = "it cannot be read: " + systemErrorText(result.code());
    } else if (size > kMaxRememberedFileBytes) {
      problem = "it is too large";
    } else {
      String text;
      char buffer[4096];
      uint32_t done = 0;
      // One byte more than the limit tells a file that grew since its size
      // was asked.
      while (text.length() <= kMaxRememberedFileBytes &&
             (result = file.read(buffer, sizeof buffer, done)).ok() && done > 0) {
        text.append(buffer, done);
      }
      if (!result.ok()) {
        problem = "it cannot be read: " + systemErrorText(result.code());
      } else if (parseRememberedVerifications(text, entries, problem)) {
        return entries;
      }
    }
  }
  logMessage(context_, "Ignoring the remembered verifications in " + path + ": " + problem,
             kLogWarning);
  return entries;
}

void RememberedVerifications::store(const std::vector<RememberedVerification>& entries) {
  const String text = formatRememberedVerifications(entries);
  sys::File file;
  String name;
  // A fresh name that no other launcher writing at the same moment takes.
  sys::Result result = file.createBeside(filePath(), name);
  // Kept apart from result, which a failed write overwrites: the new file must be closed and
  // deleted in that case too.
  bool created = result.ok();
  if (result.ok()) result = file.write(text);
  if (created) {
    // Closing can report a write that failed late, so it counts, but it does not hide an earlier
    // error.
    const sys::Result closed = file.close();
    if (result.ok()) result = closed;
  }
  // On Windows a file that another launcher is reading cannot be replaced
  // until it has closed it, which takes a moment.
  if (result.ok()) {
    for (uint32_t attempt = 0; attempt < kReplaceAttempts; ++attempt) {
      if (attempt > 0) sys::sleepMilliseconds(kReplacePause);
      result = sys::replaceFile(name, filePath());
      if (result.ok()) return;
      const bool busy = kPathSeparator == '\\' && (result.is(sys::kErrorSharingViolation) ||
                                                   result.is(sys::kErrorAccessDenied));
      if (!busy) break;
    }
  }
  if (created) (void)sys::deleteFile(name);
  state_ = State::kOff;
  logMessage(context_,
             "Not using the cache at " + folder_ +
                 " for the rest of this run: " + systemErrorText(result.code()),
             kLogWarning);
}

bool RememberedVerifications::recall(const RememberedVerification& question,
                                     std::vector<String>& values) {
  if (!available()) return false;
  std::vector<RememberedVerification> entries = load();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].asks(question)) continue;
    // Set before the store, so the answer stands even when moving the entry to the front cannot be
    // written.
    values = entries[i].values;
    if (i > 0) {
      // The most recently used first, so that the bound drops the others.
      RememberedVerification used = entries[i];
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      entries.insert(entries.begin(), used);
      store(entries);
    }
    return true;
  }
  // This only reports; the outdated entry leaves the file when remember() stores the new answer.
  for (const RememberedVerification& entry : entries) {
    if (entry.executable == question.executable && entry.identity != question.identity) {
      logMessage(
          context_,
          "Dropping the remembered verification of " + entry.executable + ": the file has changed",
          kLogPlain);
      break;
    }
  }
  return false;
}

void RememberedVerifications::remember(const RememberedVerification& answer) {
  if (!available() || answer.values.size() != answer.names.size()) return;
  std::vector<RememberedVerification> entries = load();
  std::vector<RememberedVerification> kept;
  kept.push_back(answer);
  for (const RememberedVerification& entry : entries) {
    const bool sameFile = entry.executable == answer.executable;
    // Entries of the same executable and identity but with another verifier or other names are
    // kept.
    if (sameFile && (entry.asks(answer) || entry.identity != answer.identity)) continue;
    // kept already holds the answer, so of 32 older entries that all qualify 31 stay and the last
    // is dropped.
    if (kept.size() >= kMaxRememberedVerifications) {
      logMessage(context_,
                 "Dropping the remembered verification of " + entry.executable +
                     ": the cache keeps only the " + decimal(int64_t{kMaxRememberedVerifications}) +
                     " most recently used",
                 kLogPlain);
      continue;
    }
    kept.push_back(entry);
  }
  store(kept);
}

}  // namespace tw
