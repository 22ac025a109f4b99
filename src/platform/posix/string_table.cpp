// Language choice of the compiled-in string table, and loadString on it.
#include <cstdlib>
#include <cstring>

#include "platform/string_table.h"
#include "platform/system.h"

namespace tw::sys {

namespace {

// True when locale starts with prefix followed by its end, '_', '.' or '@'.
bool localeMatches(const char* locale, const char* prefix) {
  size_t length = std::strlen(prefix);
  if (std::strncmp(locale, prefix, length) != 0) return false;
  char next = locale[length];
  return next == '\0' || next == '_' || next == '.' || next == '@';
}

const char* localeSetting() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

}  // namespace

const StringTableLanguage& stringTableLanguageFor(const char* locale) {
  const StringTableLanguage* languages = stringTableLanguages();
  const int count = stringTableLanguageCount();
  // Longest prefix first, so that zh_TW wins over zh.
  const StringTableLanguage* best = &languages[0];
  size_t bestLength = 0;
  for (int i = 0; i < count; ++i) {
    for (const char* prefix : languages[i].locales) {
      if (prefix && localeMatches(locale, prefix) && std::strlen(prefix) > bestLength) {
        best = &languages[i];
        bestLength = std::strlen(prefix);
      }
    }
  }
  return *best;
}

const StringTableLanguage& chosenStringTableLanguage() {
  static const StringTableLanguage& chosen = stringTableLanguageFor(localeSetting());
  return chosen;
}

int loadString(ModuleHandle, uint32_t id, char* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  const StringTableLanguage& language = chosenStringTableLanguage();
  const char* text = nullptr;
  for (uint32_t i = 0; i < language.entryCount; ++i) {
    if (language.entries[i].id == id) text = language.entries[i].text;
  }
  if (!text) {
    // Like the resource loader, fall back to English for a missing entry.
    const StringTableLanguage& english = stringTableLanguages()[0];
    for (uint32_t i = 0; i < english.entryCount; ++i) {
      if (english.entries[i].id == id) text = english.entries[i].text;
    }
  }
  if (!text || !*text) {
    buffer[0] = '\0';
    return 0;
  }
  size_t length = std::strlen(text);
  size_t copied = length < static_cast<size_t>(capacity - 1) ? length : static_cast<size_t>(capacity - 1);
  std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

}  // namespace tw::sys
