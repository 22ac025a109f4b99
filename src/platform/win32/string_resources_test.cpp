#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "platform/string_table_checks.h"
#include "platform/system.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {
namespace {

using checks::kStringCount;

struct ResourceLanguage {
  const char* name;
  WORD language;
  WORD sublanguage;
};

// The languages the launcher's resources must carry.
const ResourceLanguage kLanguages[] = {
    {"Bulgarian", 0x02, 0x01},           {"Czech", 0x05, 0x01},
    {"Danish", 0x06, 0x01},              {"German", 0x07, 0x01},
    {"Greek", 0x08, 0x01},               {"English (US)", 0x09, 0x01},
    {"Spanish", 0x0A, 0x01},             {"Finnish", 0x0B, 0x01},
    {"French", 0x0C, 0x01},              {"Hungarian", 0x0E, 0x01},
    {"Italian", 0x10, 0x01},             {"Dutch", 0x13, 0x01},
    {"Norwegian (Bokmal)", 0x14, 0x01},  {"Polish", 0x15, 0x01},
    {"Romanian", 0x18, 0x01},            {"Russian", 0x19, 0x01},
    {"Croatian", 0x1A, 0x01},            {"Slovak", 0x1B, 0x01},
    {"Swedish", 0x1D, 0x01},             {"Turkish", 0x1F, 0x01},
    {"Slovenian (neutral)", 0x24, 0x00}, {"Chinese (Taiwan)", 0x04, 0x01},
    {"Japanese", 0x11, 0x01},            {"Korean", 0x12, 0x01},
    {"Portuguese (Brazil)", 0x16, 0x01}, {"Chinese (PRC)", 0x04, 0x02},
    {"Portuguese (Portugal)", 0x16, 0x02},
};

std::string utf8(const wchar_t* text, int length) {
  if (length == 0) return std::string();
  int needed = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), needed, nullptr, nullptr);
  return out;
}

const uint32_t kBlockCount = kStringCount / 16 + 1;

// Where one string-table block of a language lies in module, or null.
const WCHAR* blockOf(HMODULE module, uint32_t block, WORD langId) {
  HRSRC found = FindResourceExW(module, reinterpret_cast<LPCWSTR>(RT_STRING),
                                MAKEINTRESOURCEW(block), langId);
  if (!found) return nullptr;
  return static_cast<const WCHAR*>(LockResource(LoadResource(module, found)));
}

// The texts of ids 1 ... 36 in exactly this language (no fallback), read from
// the string-table blocks of the module's resources; empty where missing.
std::vector<std::string> textsOf(WORD language, WORD sublanguage,
                                 HMODULE module = GetModuleHandleA(nullptr)) {
  std::vector<std::string> texts(kStringCount + 1);
  WORD langId = MAKELANGID(language, sublanguage);
  for (uint32_t block = 1; block <= kBlockCount; ++block) {
    const WCHAR* entry = blockOf(module, block, langId);
    if (!entry) continue;
    for (uint32_t slot = 0; slot < 16 && entry; ++slot) {
      uint32_t id = (block - 1) * 16 + slot;
      WORD length = static_cast<WORD>(*entry++);
      if (id >= 1 && id <= kStringCount) texts[id] = utf8(entry, length);
      entry += length;
    }
  }
  return texts;
}

TEST(StringResources, EveryLanguageHasAllIdsWithTheInsertsOfEnglish) {
  const std::vector<std::string> english = textsOf(0x09, 0x01);
  for (const ResourceLanguage& language : kLanguages) {
    const std::vector<std::string> texts = textsOf(language.language, language.sublanguage);
    for (uint32_t id = 1; id <= kStringCount; ++id) {
      SCOPED_TRACE(std::string(language.name) + " id " + std::to_string(id) + ": " + texts[id]);
      EXPECT_FALSE(texts[id].empty());
      EXPECT_EQ(checks::insertsOf(texts[id]), checks::insertsOf(english[id]));
      EXPECT_EQ(checks::missingFixedWords(english[id], texts[id]), std::vector<std::string>{});
      EXPECT_EQ(checks::lineBreaksOf(texts[id]), checks::lineBreaksOf(english[id]));
      EXPECT_EQ(checks::startsWithSpace(texts[id]), checks::startsWithSpace(english[id]));
      EXPECT_EQ(checks::endsWithSpace(texts[id]), checks::endsWithSpace(english[id]));
    }
  }
}

// Language ids that carry the texts of another language of kLanguages.
struct RegionalVariant {
  const char* name;
  WORD language, sublanguage;  // what a user's locale asks for
  WORD ownLanguage, ownSublanguage;
};
const RegionalVariant kVariants[] = {
    {"German (neutral)", 0x07, 0x00, 0x07, 0x01},
    {"Spanish (neutral)", 0x0A, 0x00, 0x0A, 0x01},
    {"French (neutral)", 0x0C, 0x00, 0x0C, 0x01},
    {"Norwegian (neutral)", 0x14, 0x00, 0x14, 0x01},
    {"Portuguese (neutral)", 0x16, 0x00, 0x16, 0x02},
    {"Chinese (neutral)", 0x04, 0x00, 0x04, 0x02},
    {"Chinese (Hong Kong)", 0x04, 0x03, 0x04, 0x01},
    {"Chinese (Macau)", 0x04, 0x05, 0x04, 0x01},
    {"Chinese (Singapore)", 0x04, 0x04, 0x04, 0x02},
};

TEST(StringResources, RegionalVariantsShareTheirLanguagesTexts) {
  // The loader tries the exact language, then its neutral sublanguage, then
  // English; these make every regional variant find its language.
  for (const RegionalVariant& variant : kVariants) {
    EXPECT_EQ(textsOf(variant.language, variant.sublanguage),
              textsOf(variant.ownLanguage, variant.ownSublanguage))
        << variant.name;
  }
  // The Croatian id is shared with Serbian and Bosnian: no neutral texts.
  EXPECT_TRUE(textsOf(0x1A, 0x00)[1].empty());
}

TEST(StringResources, TextsKeepTheirCharacters) {
  // The wide resources carry the characters themselves, whatever the
  // machine's code page.
  EXPECT_EQ(textsOf(0x09, 0x01)[31].substr(0, 11), "Tarrowind\xc2\xae");
  EXPECT_EQ(textsOf(0x07, 0x01)[5], "%1!s! wird ausgef\xc3\xbchrt...");
  EXPECT_EQ(textsOf(0x19, 0x01)[32], "\xd0\x9e\xd1\x82\xd0\xbc\xd0\xb5\xd0\xbd\xd0\xb0");
}

TEST(StringResources, LoadStringReadsWhatTheSystemsLoadStringReads) {
  // The launcher reads its texts without USER32; it must read the same
  // texts in the same language (in UTF-8 on the NT family), whole or cut to
  // the buffer, and nothing for ids without a text.
  ASSERT_FALSE(isWindows9xFamily());
  HMODULE module = GetModuleHandleA(nullptr);
  for (uint32_t id = 0; id <= kStringCount + 20; ++id) {
    wchar_t wide[1024] = L"";
    const int wideLength = LoadStringW(module, id, wide, 1024);
    const std::string whole =
        wideLength > 0 ? utf8FromUtf16(std::u16string(reinterpret_cast<const char16_t*>(wide),
                                                      static_cast<size_t>(wideLength)))
                       : std::string();
    for (int capacity : {1024, 1, 2, 5, 12}) {
      char actual[1024] = "unchanged";
      const int actualLength = loadString(module, id, actual, capacity);
      const std::string expected =
          capacity > 1 ? whole.substr(0, static_cast<size_t>(capacity - 1)) : std::string();
      ASSERT_EQ(actualLength, static_cast<int>(expected.size()))
          << "id " << id << ", capacity " << capacity;
      if (actualLength > 0) {
        EXPECT_EQ(std::string(actual), expected) << "id " << id << ", capacity " << capacity;
      }
    }
  }
}

// The launcher stub beside this test program, whose resource section the
// build rewrites so that identical blocks are stored once; loaded as data,
// as the system's resource functions read any program file.
class StubStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    ASSERT_GT(length, 0u);
    std::string stub(path, length);
    stub = stub.substr(0, stub.find_last_of("\\/") + 1) + "twlaunch.exe";
    stub_ = LoadLibraryExA(stub.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(stub_, nullptr) << stub << ": error " << GetLastError();
  }
  void TearDown() override {
    if (stub_) FreeLibrary(stub_);
  }
  HMODULE stub_ = nullptr;
};

TEST_F(StubStrings, EveryLanguageAndVariantFindsTheTextsTheResourceCompilerWrote) {
  // This test program's resources come from the same script, as the
  // resource compiler wrote them.
  std::vector<std::pair<WORD, WORD>> ids;
  for (const ResourceLanguage& language : kLanguages) {
    ids.emplace_back(language.language, language.sublanguage);
  }
  for (const RegionalVariant& variant : kVariants) {
    ids.emplace_back(variant.language, variant.sublanguage);
  }
  for (auto [language, sublanguage] : ids) {
    SCOPED_TRACE("language " + std::to_string(language) + ", " + std::to_string(sublanguage));
    const std::vector<std::string> texts = textsOf(language, sublanguage, stub_);
    EXPECT_EQ(texts, textsOf(language, sublanguage));
    for (uint32_t id = 1; id <= kStringCount; ++id) EXPECT_FALSE(texts[id].empty()) << id;
  }
  EXPECT_TRUE(textsOf(0x1A, 0x00, stub_)[1].empty());
}

TEST_F(StubStrings, AVariantsBlocksAreTheSameBytesAsItsLanguagesAndOthersAreNot) {
  for (const RegionalVariant& variant : kVariants) {
    for (uint32_t block = 1; block <= kBlockCount; ++block) {
      const WCHAR* own =
          blockOf(stub_, block, MAKELANGID(variant.ownLanguage, variant.ownSublanguage));
      ASSERT_NE(own, nullptr) << variant.name << ", block " << block;
      EXPECT_EQ(blockOf(stub_, block, MAKELANGID(variant.language, variant.sublanguage)), own)
          << variant.name << ", block " << block;
    }
  }
  // Languages with texts of their own keep blocks of their own.
  std::vector<const WCHAR*> seen;
  for (const ResourceLanguage& language : kLanguages) {
    const WCHAR* block = blockOf(stub_, 1, MAKELANGID(language.language, language.sublanguage));
    ASSERT_NE(block, nullptr) << language.name;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), block), 0) << language.name;
    seen.push_back(block);
  }
}

TEST_F(StubStrings, LoadStringReadsTheSameTextsFromTheStub) {
  HMODULE own = GetModuleHandleA(nullptr);
  for (uint32_t id = 0; id <= kStringCount + 20; ++id) {
    char expected[1024] = "unchanged";
    char actual[1024] = "unchanged";
    const int expectedLength = LoadStringA(own, id, expected, sizeof expected);
    ASSERT_EQ(LoadStringA(stub_, id, actual, sizeof actual), expectedLength) << "id " << id;
    if (expectedLength > 0) {
      EXPECT_STREQ(actual, expected) << "id " << id;
    }
  }
}

}  // namespace
}  // namespace tw::sys
