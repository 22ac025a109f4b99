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

  // The last replacement, recorded by replaceToken.
  bool replaced = false;
  uint64_t tokenHash = 0;
  uint32_t tokenLength = 0;
  uint32_t valueLength = 0;
  String tokenSample;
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
  text.replace(start, count, value);
  end = start + value.length();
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
        expansionError(text, "The token " + expansion.tokenSample + " refers to itself.");
      }
    }
    if (!open.empty()) {
      ++nestedReplacements;
      nestedWork += lengthBefore - position;
    }
    // The open values around the token now end elsewhere; one that ended
    // inside the replaced part ends with the new value.
    const uint32_t removedEnd = position + expansion.tokenLength;
    const uint32_t valueEnd = position + expansion.valueLength;
    for (Expansion::OpenValue& value : open) {
      value.end = value.end <= removedEnd ? valueEnd : value.end - removedEnd + valueEnd;
    }
    if (expansion.valueLength > 0) {
      open.push_back({expansion.tokenHash, expansion.tokenLength, valueEnd});
    }
    if (open.size() > kMaxNesting || nestedReplacements > kMaxNestedReplacements ||
        nestedWork > kMaxNestedWork || text.length() > maxLength) {
      expansionError(text, "A token refers to itself: the expansion of " + expansion.tokenSample +
                               " does not end.");
    }
    position = text.find(delimiter, position);
  }
  return collapseDoubledDelimiters(text, delimiter);
}

}  // namespace tw
