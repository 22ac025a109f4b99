/*
 * Checks the conversions between UTF-16 names, the launcher's UTF-8 strings and the Windows code
 * pages, and then the file calls and batch file text that rest on them. The expected bytes are
 * written out as literals, so a test that depends on the ANSI or OEM code page skips itself on a
 * system with another one. The surrogate test and the file test expect the same on any system and
 * never skip. The tests that touch the disk create their own entries under the temporary directory
 * and remove them at the end.
 */
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"

namespace tw::sys {
namespace {

TEST(WideTextTest, NamesComeBackInUtf8AndAsTheyWentIn) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, this system has " << GetACP();
  ASSERT_TRUE(useWideApi());  // Wine reports the NT family unless told otherwise
  const struct {
    const char* name;
    // UTF-16 as Windows gives it. U+1F600 takes two units here, a surrogate pair, and has to come
    // out as one four-byte UTF-8 sequence, not as two of three bytes.
    std::wstring wide;
    std::string launcher;  // the launcher string fromWide gives
  } cases[] = {
      {"ASCII", L"C:\\Temp\\app.exe", "C:\\Temp\\app.exe"},
      {"code page 1252", L"K\u00e4se \u20ac", "K\xC3\xA4se \xE2\x82\xAC"},
      {"Cyrillic", L"\u0416\u0443\u043a", "\xD0\x96\xD1\x83\xD0\xBA"},
      {"beyond the BMP", L"a\U0001F600", "a\xF0\x9F\x98\x80"},
      {"mixed", L"K\u00e4se\\\u65e5", "K\xC3\xA4se\\\xE6\x97\xA5"},
  };
  for (const auto& c : cases) {
    bool lossless = true;
    const String launcher = fromWide(c.wide, &lossless);
    EXPECT_EQ(launcher.str(), c.launcher) << c.name;
    EXPECT_TRUE(lossless) << c.name;
    EXPECT_EQ(toWide(launcher), c.wide) << c.name;
  }
}

// 0xE4 would open a three-byte UTF-8 sequence, but an "s" follows it, so the text cannot be UTF-8.
// Read in 1252, 0xE4 is U+00E4 and 0x80 is the euro sign, U+20AC.
TEST(WideTextTest, TextThatIsNotUtf8IsReadInTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, this system has " << GetACP();
  // Bytes that came from elsewhere (an older file, an ANSI answer).
  EXPECT_EQ(toWide(String("K\xE4se \x80")), L"K\u00e4se \u20ac");
}

TEST(WideTextTest, CodePagesOnTheWayInAndOut) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, this system has " << GetACP();
  const String kase("K\xC3\xA4se");  // UTF-8
  const struct {
    const char* name;
    String text;
    UINT codePage;
    std::string bytes;
    // False when a character has no place in the code page and a question mark stands in for it.
    // Bytes that are not UTF-8 pass through unchanged and count as exact.
    bool exact;
  } out[] = {
      {"ANSI", kase, 1252, "K\xE4se", true},
      {"OEM", kase, 437, "K\x84se", true},
      {"UTF-8", kase, CP_UTF8, "K\xC3\xA4se", true},
      {"Cyrillic in 1252", String("\xD0\x96"), 1252, "?", false},
      {"Cyrillic in 866", String("\xD0\x96"), 866, "\x86", true},
      {"not UTF-8", String("K\xE4se"), 437, "K\xE4se", true},  // left as it is
  };
  for (const auto& c : out) {
    bool exact = true;
    EXPECT_EQ(toCodePage(c.text, c.codePage, &exact).str(), c.bytes) << c.name;
    EXPECT_EQ(exact, c.exact) << c.name;
  }
  EXPECT_EQ(fromCodePage(String("K\x84se"), 437).str(), kase.str());
  EXPECT_EQ(fromCodePage(String("K\xE4se"), 1252).str(), kase.str());
  // Valid UTF-8 stays unless the caller knows better.
  EXPECT_EQ(fromCodePage(kase, 1252).str(), kase.str());
  // With false each byte is read in 1252 although the text is valid UTF-8: 0xC3 becomes U+00C3,
  // coded C3 83, and 0xA4 becomes U+00A4, coded C2 A4.
  EXPECT_EQ(fromCodePage(kase, 1252, false).str(), "K\xC3\x83\xC2\xA4se");
}

TEST(WideTextTest, FileTextIsUtf8WhenTheWholeFileIsAndAnsiOtherwise) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, this system has " << GetACP();
  EXPECT_EQ(textFromFile(String("K\xC3\xA4se")).str(), "K\xC3\xA4se");
  // The single ANSI byte 0xE4 ends up as the same two UTF-8 bytes as the file above, so callers
  // see one form whichever way a file was saved.
  EXPECT_EQ(textFromFile(String("K\xE4se")).str(), "K\xC3\xA4se");
  // A piece of a file in the ANSI code page is read so even where its own
  // bytes would be valid UTF-8.
  EXPECT_EQ(textFromFile(String("\xC3\xA4"), false).str(), "\xC3\x83\xC2\xA4");
  EXPECT_EQ(textFromFile(String("\xC3\xA4"), true).str(), "\xC3\xA4");
}

TEST(WideTextTest, UnpairedSurrogatesAreReplacedAndReported) {
  const std::wstring name = std::wstring(L"bad") + wchar_t(0xD800) + L".txt";
  // Starts as true, so the false expected below can only come from fromWide.
  bool lossless = true;
  EXPECT_EQ(fromWide(name, &lossless).str(), "bad\xEF\xBF\xBD.txt");
  EXPECT_FALSE(lossless);
}

TEST(WideTextTest, TheWideCallsReachFilesOfAnyName) {
  const std::string directory = ::testing::TempDir() + "tw_wide_\xD0\x96\xD1\x83\xD0\xBA";
  const String path(directory + "\\\xE6\x97\xA5.txt");
  ASSERT_TRUE(createDirectoryAt(String(directory)));
  // CREATE_NEW fails when the file is already there, so a success means that this call made it.
  HANDLE file = createFileAt(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The file was opened with share mode 0, so it could not be deleted below while this handle is
  // open.
  CloseHandle(file);
  // The same file through the ANSI function cannot be named at all.
  const std::wstring wide = toWide(path);
  // Asks Windows directly, so a mistake shared by createFileAt and attributesOf cannot hide a
  // wrong name on the disk.
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributesOf(path), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(deleteFileAt(path));
  EXPECT_EQ(attributesOf(path), INVALID_FILE_ATTRIBUTES);
  // Windows removes only empty directories, so the file has to go first.
  EXPECT_TRUE(removeDirectoryAt(String(directory)));
}

TEST(BatchFileTest, TextIsInTheOemCodePageWhereItFitsAndUtf8Otherwise) {
  if (GetOEMCP() != 437) GTEST_SKIP() << "needs OEM code page 437, this system has " << GetOEMCP();
  EXPECT_EQ(batchFileBytes(String("del \"K\xC3\xA4se\"\n")).str(), "del \"K\x84se\"\n");
  const std::string cyrillic = "del \"\xD0\x96\xD1\x83\xD0\xBA\"\n";
  // Code page 437 has no Cyrillic letters, so the text stays UTF-8. The added first line switches
  // the command interpreter to code page 65001, which is UTF-8, before it reads the name, and >nul
  // hides the message of chcp.
  EXPECT_EQ(batchFileBytes(String(cyrillic)).str(), "@chcp 65001 >nul\n" + cyrillic);
}

TEST(BatchFileTest, APathTheOemCodePageCannotHoldIsGivenByItsShortName) {
  if (GetOEMCP() != 437) GTEST_SKIP() << "needs OEM code page 437, this system has " << GetOEMCP();
  const String fits(::testing::TempDir() + "tw_batch_K\xC3\xA4se");
  const String outside(::testing::TempDir() + "tw_batch_\xD0\x96\xD1\x83\xD0\xBA");
  ASSERT_TRUE(createDirectoryAt(fits));
  ASSERT_TRUE(createDirectoryAt(outside));
  EXPECT_EQ(pathForBatchFile(fits).str(), fits.str());
  const String shortened = pathForBatchFile(outside);
  // A volume can be set to keep no short names. The path then comes back as it was, and the test
  // expects pathForBatchFile to return it unchanged.
  const bool hasShortName = shortPathName(outside).str() != outside.str();
  if (hasShortName) {
    bool exact = true;
    // Only the flag matters here: the converted text is dropped, and exact stays true when each
    // character of the short path fits the OEM code page.
    toCodePage(shortened, CP_OEMCP, &exact);
    EXPECT_TRUE(exact) << shortened.str();
    // The short name names the same folder.
    EXPECT_NE(attributesOf(shortened), INVALID_FILE_ATTRIBUTES) << shortened.str();
  } else {
    EXPECT_EQ(shortened.str(), outside.str());
  }
  EXPECT_TRUE(removeDirectoryAt(fits));
  EXPECT_TRUE(removeDirectoryAt(outside));
}

}  // namespace
}  // namespace tw::sys
