// Checks shared by the string-table tests of both builds: what a translated
// text must keep of its English original.
#ifndef TW_PLATFORM_STRING_TABLE_CHECKS_H_
#define TW_PLATFORM_STRING_TABLE_CHECKS_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tw::sys::checks {

inline constexpr uint32_t kStringCount = 36;

// The inserts ("%1!s!", ...) of a text, sorted; a '%' that starts no insert
// is reported as "%?" so that a stray percent sign shows up as a mismatch.
inline std::vector<std::string> insertsOf(const std::string& text) {
  std::vector<std::string> inserts;
  for (size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 1)) {
    size_t end = i + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end > i + 1 && text.compare(end, 3, "!s!") == 0) {
      inserts.push_back(text.substr(i, end + 3 - i));
      i = end + 2;
    } else {
      inserts.push_back("%?");
    }
  }
  std::sort(inserts.begin(), inserts.end());
  return inserts;
}

// Words that stay as they are in every language: option names and the
// product name. Returns those the English text has and the translation lacks.
inline std::vector<std::string> missingFixedWords(const std::string& english,
                                                  const std::string& translated) {
  static const char* const kFixed[] = {"-tw:javahome", "-tw:tempdir", "-log", "-in",
                                       "Tarrowind"};
  std::vector<std::string> missing;
  for (const char* word : kFixed) {
    auto count = [word](const std::string& text) {
      size_t n = 0;
      for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
      return n;
    };
    if (count(translated) < count(english)) missing.push_back(word);
  }
  return missing;
}

inline size_t lineBreaksOf(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

inline bool startsWithSpace(const std::string& text) { return !text.empty() && text.front() == ' '; }
inline bool endsWithSpace(const std::string& text) { return !text.empty() && text.back() == ' '; }

}  // namespace tw::sys::checks

#endif  // TW_PLATFORM_STRING_TABLE_CHECKS_H_
