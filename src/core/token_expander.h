// The scanner that finds delimited tokens in a text (%NAME%(...), @NAME@,
// #NAME#) and has a subclass replace each one by its value.
//
// A value is scanned again where it was inserted, so tokens inside it are
// expanded in turn. A value that brings back the token that produced it
// would never end; expansion stops with an error instead, and keeps its
// work and memory bounded:
//   - a token met again inside its own value refers to itself;
//   - values nest at most kMaxNesting deep, at most kMaxNestedReplacements
//     tokens are replaced inside inserted values, and the bytes those
//     replacements move stay below kMaxNestedWork;
//   - the text never grows beyond kMaxGrowth bytes over its input.
#ifndef TW_CORE_TOKEN_EXPANDER_H_
#define TW_CORE_TOKEN_EXPANDER_H_

#include <cstdint>

#include "base/string.h"

namespace tw {

class TokenExpander {
 public:
  static constexpr uint32_t kMaxNesting = 100;
  static constexpr uint32_t kMaxNestedReplacements = 10000;
  static constexpr uint64_t kMaxNestedWork = 256ull << 20;
  static constexpr uint32_t kMaxGrowth = 4u << 20;

  TokenExpander() = default;
  virtual ~TokenExpander() = default;
  TokenExpander(const TokenExpander&) = delete;
  TokenExpander& operator=(const TokenExpander&) = delete;

  // Replaces every token of input that begins with delimiter, then turns
  // each doubled delimiter into one. A token has at least one byte between
  // its delimiters. Throws LauncherException "Launch script error: ..." for
  // a token that refers to itself, and whatever resolve throws.
  String expand(const String& input, char delimiter);

 protected:
  // Replaces the token [start, end] (both delimiters) of text, and whatever
  // belongs to it after end, by its value, through replaceToken. On return
  // end is the position just after the inserted value.
  virtual void resolve(String& text, char delimiter, uint32_t start, uint32_t& end) = 0;

  // Replaces text[start, last] by value and sets end just after it. For
  // the text being expanded the value may land elsewhere in text (the
  // bytes before it are final and kept apart), so that a replacement costs
  // the value's length, not the text's: a resolver reads text only from
  // start on, and asks wholeText for all of it.
  void replaceToken(String& text, uint32_t start, uint32_t last, const String& value,
                    uint32_t& end);

  // The whole text as expanded so far, for a message, when text is the
  // text being expanded; otherwise text. wholePosition is the position in
  // it of text[at].
  String wholeText(const String& text) const;
  uint32_t wholePosition(const String& text, uint32_t at) const;

  // Reports a failed expansion of text: throws LauncherException
  // "Launch script error: " + message. A subclass may log text first.
  [[noreturn]] virtual void expansionError(const String& text, const String& message);

 private:
  struct Expansion;

  Expansion* current_ = nullptr;  // the innermost expand in progress
};

// A path that comes from the machine rather than from the payload's author
// (a temporary folder, the launcher's folder, a JVM home), wrapped so that
// no delimiter of any pass can be seen in it: its bytes are written as
// control bytes between two markers. revealPaths turns it back once every
// pass is done. An empty path stays empty. Throws LauncherException for a
// path that holds a double quote, which would end the argument it is
// quoted in on a command line.
String literalPath(const String& path);

// The same wrapping for any text, without the double-quote check: for a
// path that goes to no command line.
String literalText(const String& text);

// text with every wrapped path turned back into the path; anything else
// is left as it is.
String revealPaths(const String& text);

}  // namespace tw

#endif  // TW_CORE_TOKEN_EXPANDER_H_
