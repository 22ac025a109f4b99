/*
 * Checks the compiled-in string table and the choice of a language by locale name. textsOf lays
 * out the entries of a language by id, so that the tests can compare a translation with the
 * English text of the same id. The tests cover the set of languages, the agreement of their texts,
 * a few exact English texts and the locale matching.
 */
#include "platform/string_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/string_table_checks.h"

namespace tw::sys {
namespace {

using checks::kStringCount;

// Returns a pointer into the table itself, or null when no language has that name.
const StringTableLanguage* languageNamed(const char* name) {
  for (int i = 0; i < stringTableLanguageCount(); ++i) {
    if (std::strcmp(stringTableLanguages()[i].name, name) == 0) return &stringTableLanguages()[i];
  }
  return nullptr;
}

// The text of every id 1 ... 36, empty where the language lacks it.
std::vector<std::string> textsOf(const StringTableLanguage& language) {
  // One slot more than there are ids, so that an id is its own index; slot 0 stays empty.
  std::vector<std::string> texts(kStringCount + 1);
  for (uint32_t i = 0; i < language.entryCount; ++i) {
    uint32_t id = language.entries[i].id;
    // An id outside the range is dropped, as it would write past the vector. If an id comes twice,
    // the later entry wins, as it does in loadString.
    if (id >= 1 && id <= kStringCount) texts[id] = language.entries[i].text;
  }
  return texts;
}

TEST(StringTable, HasTheTwentySevenLanguagesWithEnglishFirst) {
  std::set<std::string> names;
  for (int i = 0; i < stringTableLanguageCount(); ++i) names.insert(stringTableLanguages()[i].name);
  EXPECT_EQ(names, (std::set<std::string>{"bg", "cs", "da", "de", "el", "en", "es", "fi", "fr",
                                          "hr", "hu", "it", "ja", "ko", "nl", "no", "pl", "pt_BR",
                                          "pt_PT", "ro", "ru", "sk", "sl", "sv", "tr", "zh_CN",
                                          "zh_TW"}));
  // The first place matters: stringTableLanguageFor starts from it when no prefix matches, and
  // loadString takes from it the texts that a language lacks.
  EXPECT_STREQ(stringTableLanguages()[0].name, "en");
}

TEST(StringTable, EveryLanguageHasAllIdsWithTheInsertsOfEnglish) {
  const std::vector<std::string> english = textsOf(*languageNamed("en"));
  for (int i = 0; i < stringTableLanguageCount(); ++i) {
    const StringTableLanguage& language = stringTableLanguages()[i];
    // Together with the check for empty texts below, this rules out repeated and stray ids:
    // kStringCount entries can fill as many slots only if each id comes once.
    EXPECT_EQ(language.entryCount, kStringCount) << language.name;
    const std::vector<std::string> texts = textsOf(language);
    for (uint32_t id = 1; id <= kStringCount; ++id) {
      const std::string& text = texts[id];
      SCOPED_TRACE(std::string(language.name) + " id " + std::to_string(id) + ": " + text);
      EXPECT_FALSE(text.empty());
      // formatMessage fills inserts by number, so a translation must use the same ones as English
      // to show the same values.
      EXPECT_EQ(checks::insertsOf(text), checks::insertsOf(english[id]));
      EXPECT_EQ(checks::missingFixedWords(english[id], text), std::vector<std::string>{});
      EXPECT_EQ(checks::lineBreaksOf(text), checks::lineBreaksOf(english[id]));
      // Texts meant to be joined to others keep their spaces at the joint.
      EXPECT_EQ(checks::startsWithSpace(text), checks::startsWithSpace(english[id]));
      EXPECT_EQ(checks::endsWithSpace(text), checks::endsWithSpace(english[id]));
    }
  }
}

TEST(StringTable, EnglishJoinsAndLinesAsTheLauncherNeedsThem) {
  const std::vector<std::string> english = textsOf(*languageNamed("en"));
  for (uint32_t id : {13u, 15u, 16u, 24u, 33u}) EXPECT_TRUE(checks::endsWithSpace(english[id])) << id;
  EXPECT_TRUE(checks::startsWithSpace(english[34]));
  // The two escaped bytes are the UTF-8 form of the registered sign.
  EXPECT_EQ(english[31],
            "Tarrowind\xc2\xae is preparing the Tarrowind Wizard, which\n"
            "will guide you through the rest of the process.\nPlease wait...");
  EXPECT_EQ(english[14],
            "A log file name must be specified after the -log option on the command line.");
}

TEST(StringTable, LocaleNamesPickTheirLanguage) {
  // A prefix must end at the end of the locale or at '_', '.' or '@': "dex_DE" has an 'x' after
  // "de" and falls back to English, as does "d", which is shorter than the prefix. "zh_TW.UTF-8"
  // matches both "zh" and "zh_TW", and the longer one wins, 5 characters against 2.
  const struct {
    const char* locale;
    const char* language;
  } cases[] = {
      {"de_DE.UTF-8", "de"},  {"de", "de"},         {"de_AT@euro", "de"},
      {"fr_CA.UTF-8", "fr"},  {"zh_TW.UTF-8", "zh_TW"}, {"zh_HK", "zh_TW"},
      {"zh_CN.GB2312", "zh_CN"}, {"zh", "zh_CN"},   {"pt_BR.UTF-8", "pt_BR"},
      {"pt_PT", "pt_PT"},     {"pt", "pt_PT"},      {"nb_NO.UTF-8", "no"},
      {"nn_NO", "no"},        {"sl_SI.UTF-8", "sl"}, {"ja_JP.eucJP", "ja"},
      {"C", "en"},            {"C.UTF-8", "en"},    {"POSIX", "en"},
      {"", "en"},             {"dex_DE", "en"},     {"d", "en"},
      {"en_GB.UTF-8", "en"},
  };
  for (const auto& row : cases) {
    // Calls the matching directly, because chosenStringTableLanguage keeps its first choice for
    // the whole process and could not follow the rows.
    EXPECT_STREQ(stringTableLanguageFor(row.locale).name, row.language) << row.locale;
  }
}

}  // namespace
}  // namespace tw::sys
