#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tw::sys {
namespace {

TEST(WideTextTest, NamesComeBackAsTheyWentInAndStayAnsiWhereTheyCan) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, this system has " << GetACP();
  ASSERT_TRUE(useWideApi());  // Wine reports the NT family unless told otherwise
  const struct {
    const char* name;
    std::wstring wide;
    std::string launcher;  // the launcher string fromWide gives
  } cases[] = {
      {"ASCII", L"C:\\Temp\\app.exe", "C:\\Temp\\app.exe"},
      {"code page 1252", L"K\u00e4se \u20ac", "K\xE4se \x80"},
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

TEST(WideTextTest, UnpairedSurrogatesAreReplacedAndReported) {
  const std::wstring name = std::wstring(L"bad") + wchar_t(0xD800) + L".txt";
  bool lossless = true;
  EXPECT_EQ(fromWide(name, &lossless).str(), "bad\xEF\xBF\xBD.txt");
  EXPECT_FALSE(lossless);
}

TEST(WideTextTest, TheWideCallsReachFilesOfAnyName) {
  const std::string directory = ::testing::TempDir() + "tw_wide_\xD0\x96\xD1\x83\xD0\xBA";
  const String path(directory + "\\\xE6\x97\xA5.txt");
  ASSERT_TRUE(createDirectoryAt(String(directory)));
  HANDLE file = createFileAt(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // The same file through the ANSI function cannot be named at all.
  const std::wstring wide = toWide(path);
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributesOf(path), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(deleteFileAt(path));
  EXPECT_EQ(attributesOf(path), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(removeDirectoryAt(String(directory)));
}

}  // namespace
}  // namespace tw::sys
