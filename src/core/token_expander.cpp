#include "core/token_expander.h"

#include <algorithm>
#include <vector>

#include "base/exceptions.h"

namespace tw {

namespace {

// How much of a token an error message shows.
const uint32_t kTokenSampleLength = 60;

// FNV-1a: tokens are compared by hash and length, so that an open value
// does not keep a copy of the (possibly long) call that produced it.
uint64_t hashBytes(const String& text, uint32_t start, uint32_t count) {
  uint64_t hash = 14695981039346656037ull;
  for (uint32_t i = 0; i < count; ++i) {
    hash ^= static_cast<unsigned char>(text[start + i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Turns each doubled delimiter into one, left to right: "ddd" gives "dd".
String collapseDoubledDelimiters(const String& text, char delimiter) {
  if (text.find(delimiter) == String::npos) return text;
  std::string result;
  result.reserve(text.length());
  const std::string& bytes = text.str();
  for (size_t i = 0; i < bytes.size(); ++i) {
    result += bytes[i];
    if (bytes[i] == delimiter && i + 1 < bytes.size() && bytes[i + 1] == delimiter) ++i;
  }
  return String(std::move(result));
}

// A wrapped path: kPathStart, two bytes kNibble + n for each byte of the
// path (high half first), kPathEnd. None of them is a delimiter, a blank
// or a double quote, so scanning, trimming and quoting pass over them.
constexpr char kPathStart = '\x01';
constexpr char kPathEnd = '\x02';
constexpr unsigned char kNibble = 0x10;

bool isNibble(char c) { return (static_cast<unsigned char>(c) & 0xF0) == kNibble; }

String sample(const String& text) {
  if (text.length() <= kTokenSampleLength) return text;
  return text.substr(0, kTokenSampleLength) + "...";
}

}  // namespace

String literalPath(const String& path) {
  if (path.find('"') != String::npos) {
    throw LauncherException("The path " + path +
                            " contains a double quote, which cannot be passed on a command line.");
  }
  return literalText(path);
}

String literalText(const String& path) {
  if (path.empty()) return path;
  std::string wrapped;
  wrapped.reserve(2 * static_cast<size_t>(path.length()) + 2);
  wrapped += kPathStart;
  for (const unsigned char byte : path.str()) {
    wrapped += static_cast<char>(kNibble | (byte >> 4));
    wrapped += static_cast<char>(kNibble | (byte & 0x0F));
  }
  wrapped += kPathEnd;
  return String(std::move(wrapped));
}

String revealPaths(const String& text) {
  const std::string& bytes = text.str();
  if (bytes.find(kPathStart) == std::string::npos) return text;
  std::string result;
  result.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    size_t end = i + 1;
    if (bytes[i] == kPathStart) {
      while (end < bytes.size() && isNibble(bytes[end])) ++end;
    }
    const size_t count = end - i - 1;
    if (bytes[i] != kPathStart || end == bytes.size() || bytes[end] != kPathEnd || count == 0 ||
        count % 2 != 0) {
      result += bytes[i++];  // not a wrapped path
      continue;
    }
    for (size_t k = i + 1; k < end; k += 2) {
      result += static_cast<char>(((bytes[k] & 0x0F) << 4) | (bytes[k + 1] & 0x0F));
    }
    i = end + 1;
  }
  return String(std::move(result));
}

// The state of one expand call; nested calls (a resolver that expands a
// text of its own) get their own.
struct TokenExpander::Expansion {
  // A value inserted into the text that the scan has not yet left.
  struct OpenValue {
    uint64_t tokenHash;
    uint32_t tokenLength;
    uint32_t end;  // one past the value
  };
  std::vector<OpenValue> open;
  uint32_t depth = 0;  // expand calls around this one

  // The last replacement, recorded by replaceToken: where its value now
  // begins, and how far the text behind the token moved.
  bool replaced = false;
  uint64_t tokenHash = 0;
  uint32_t tokenLength = 0;
  uint32_t valueLength = 0;
  uint32_t valueStart = 0;
  int64_t tailShift = 0;
  String tokenSample;

  // The text is built in one pass: what lies before the scan is final and
  // moves to done, so that a replacement never moves the rest of the text.
  // The expanded text is done + text[base, end); the bytes of text before
  // base are stale.
  const String* text = nullptr;
  std::string done;
  uint32_t base = 0;

  String whole() const { return String(done + text->str().substr(base)); }
};

void TokenExpander::replaceToken(String& text, uint32_t start, uint32_t last, const String& value,
                                 uint32_t& end) {
  const uint32_t count = last - start + 1;
  if (current_) {
    current_->replaced = true;
    current_->tokenHash = hashBytes(text, start, count);
    current_->tokenLength = count;
    current_->valueLength = value.length();
    current_->tokenSample = sample(text.substr(start, std::min(count, kTokenSampleLength + 1)));
  }
  Expansion* expansion = current_;
  if (!expansion || expansion->text != &text) {
    text.replace(start, count, value);
    end = start + value.length();
    return;
  }
  // What lies before the token is final. The value goes right before the
  // text behind the token, over bytes already moved to done, so that the
  // rest of the text stays where it is; a value longer than everything
  // before it starts the text anew with room in front as large as the text.
  expansion->done.append(text.str(), expansion->base, start - expansion->base);
  const uint32_t tailAt = last + 1;
  const uint32_t length = value.length();
  if (length <= tailAt) {
    text.replace(tailAt - length, length, value);
    expansion->valueStart = tailAt - length;
    expansion->tailShift = 0;
  } else {
    const uint32_t room = std::max(length, text.length());
    std::string rebuilt;
    rebuilt.reserve(static_cast<size_t>(room) + length + (text.length() - tailAt));
    rebuilt.append(room, '\0');
    rebuilt += value.str();
    rebuilt.append(text.str(), tailAt, std::string::npos);
    text = String(std::move(rebuilt));
    expansion->valueStart = room;
    expansion->tailShift = int64_t{room} + length - tailAt;
  }
  expansion->base = expansion->valueStart;
  end = expansion->valueStart + length;
}

String TokenExpander::wholeText(const String& text) const {
  return current_ && current_->text == &text ? current_->whole() : text;
}

uint32_t TokenExpander::wholePosition(const String& text, uint32_t at) const {
  if (!current_ || current_->text != &text) return at;
  return static_cast<uint32_t>(current_->done.size()) + at - current_->base;
}

void TokenExpander::expansionError(const String& /*text*/, const String& message) {
  throw LauncherException("Launch script error: " + message);
}

String TokenExpander::expand(const String& input, char delimiter) {
  Expansion expansion;
  struct Restore {
    Expansion*& slot;
    Expansion* saved;
    ~Restore() { slot = saved; }
  } restore{current_, current_};
  current_ = &expansion;
  if (restore.saved) {
    expansion.depth = restore.saved->depth + 1;
    if (expansion.depth > kMaxNesting) {
      expansionError(
          input, "A token refers to itself: the expansion of " + sample(input) + " does not end.");
    }
  }

  String text = input;
  expansion.text = &text;
  const uint64_t maxLength = static_cast<uint64_t>(input.length()) + kMaxGrowth;
  uint32_t nestedReplacements = 0;
  uint64_t nestedWork = 0;
  std::vector<Expansion::OpenValue>& open = expansion.open;

  uint32_t position = text.find(delimiter);
  while (position != String::npos) {
    if (position + 2 >= text.length()) break;  // at most one byte follows
    uint32_t end = text.find(delimiter, position + 2);
    if (end == String::npos) break;
    while (!open.empty() && open.back().end <= position) open.pop_back();

    const uint32_t lengthBefore = text.length();
    expansion.replaced = false;
    resolve(text, delimiter, position, end);
    if (!expansion.replaced) {
      // A resolver that left the token alone: go on behind it.
      position = text.find(delimiter, end + 1);
      continue;
    }

    for (const Expansion::OpenValue& value : open) {
      if (value.tokenHash == expansion.tokenHash && value.tokenLength == expansion.tokenLength) {
        expansionError(expansion.whole(),
                       "The token " + expansion.tokenSample + " refers to itself.");
      }
    }
    if (!open.empty()) {
      ++nestedReplacements;
      nestedWork += lengthBefore - position;
    }
    // The open values around the token now end elsewhere; one that ended
    // inside the replaced part ends with the new value.
    const uint32_t removedEnd = position + expansion.tokenLength;
    const uint32_t valueEnd = expansion.valueStart + expansion.valueLength;
    for (Expansion::OpenValue& value : open) {
      value.end = value.end <= removedEnd ? valueEnd
                                          : static_cast<uint32_t>(value.end + expansion.tailShift);
    }
    if (expansion.valueLength > 0) {
      open.push_back({expansion.tokenHash, expansion.tokenLength, valueEnd});
    }
    const uint64_t length = expansion.done.size() + text.length() - expansion.base;
    if (open.size() > kMaxNesting || nestedReplacements > kMaxNestedReplacements ||
        nestedWork > kMaxNestedWork || length > maxLength) {
      expansionError(expansion.whole(), "A token refers to itself: the expansion of " +
                                            expansion.tokenSample + " does not end.");
    }
    position = text.find(delimiter, expansion.valueStart);
  }
  return collapseDoubledDelimiters(expansion.whole(), delimiter);
}

}  // namespace tw
