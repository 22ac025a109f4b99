#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {
namespace {

// A console of the test's own, made the standard output for a while; its
// screen tells what the launcher wrote there.
class OwnConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    // A process that Wine starts from Linux is attached to a console of
    // its own kind, with no screen: it gets a new one.
    FreeConsole();
    allocated_ = AllocConsole();
    if (!allocated_) GTEST_SKIP() << "no console here: error " << GetLastError();
    screen_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen_ == INVALID_HANDLE_VALUE) {
      GTEST_SKIP() << "no console screen here: error " << GetLastError();
    }
    saved_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, screen_);
  }
  void TearDown() override {
    if (screen_ == INVALID_HANDLE_VALUE) return;
    SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    CloseHandle(screen_);
    if (allocated_) FreeConsole();
  }

  std::wstring firstCharacters(DWORD count) {
    std::wstring text(count, L'\0');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen_, text.data(), count, COORD{0, 0}, &read);
    text.resize(read);
    return text;
  }

  bool allocated_ = false;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  HANDLE saved_ = nullptr;
};

TEST_F(OwnConsole, GetsTheTextAsUtf16WhateverTheCodePages) {
  // Cyrillic and Greek have no place in code page 1252 or 437.
  const std::string text = "\xD0\x96\xD1\x83\xD0\xBA \xCE\x91\xCE\xBB\xCF\x86\xCE\xB1";
  consoleWrite(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_EQ(firstCharacters(8), L"\u0416\u0443\u043a \u0391\u03bb\u03c6\u03b1");
}

}  // namespace
}  // namespace tw::sys
