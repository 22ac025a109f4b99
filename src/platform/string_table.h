// The compiled-in string table of the POSIX build (generated from
// resources/strings/*.txt). The Windows build uses its resources instead.
#ifndef TW_PLATFORM_STRING_TABLE_H_
#define TW_PLATFORM_STRING_TABLE_H_

#include <cstdint>

namespace tw::sys {

struct StringTableEntry {
  uint32_t id;
  const char* text;  // UTF-8
};

struct StringTableLanguage {
  const char* name;         // file name of the source, such as "de" or "zh_TW"
  const char* locales[4];   // locale prefixes that select it, such as "de"
  const StringTableEntry* entries;
  uint32_t entryCount;
};

// All languages; the first is English, the fallback.
const StringTableLanguage* stringTableLanguages();
int stringTableLanguageCount();

// The language chosen from LC_ALL, then LC_MESSAGES, then LANG (the first
// one set and not empty); English when none matches.
const StringTableLanguage& chosenStringTableLanguage();

// Picks the language for one locale name such as "de_DE.UTF-8".
const StringTableLanguage& stringTableLanguageFor(const char* locale);

}  // namespace tw::sys

#endif  // TW_PLATFORM_STRING_TABLE_H_
