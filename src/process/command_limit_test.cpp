/*
 * Checks the wording for each kind of measure with made-up sizes, then the real limit of the
 * system with a command exactly at it and one character longer.
 */
#include "process/command_limit.h"

#include <gtest/gtest.h>

#include <string>

#include "base/exceptions.h"

namespace tw {
namespace {

// An empty result means that requireCommandFits accepted the command without throwing.
std::string failureOf(const String& command) {
  try {
    requireCommandFits(command, "The command");
  } catch (const LauncherException& failure) {
    return failure.message().str();
  }
  return "";
}

TEST(CommandLimitTest, SaysWhatWasMeasuredAgainstWhichLimit) {
  struct {
    sys::CommandLineSize::Measure measure;
    const char* text;
  } cases[] = {
      {sys::CommandLineSize::kCommandLine,
       "The Java command is too long to start: it has 40000 characters, and the system takes "
       "at most 32766."},
      {sys::CommandLineSize::kOneArgument,
       "The Java command is too long to start: one of its arguments has 40000 bytes, and the "
       "system takes at most 32766 in one argument."},
      {sys::CommandLineSize::kWithEnvironment,
       "The Java command is too long to start: with the environment it takes 40000 bytes, and "
       "the system takes at most 32766."},
  };
  for (const auto& c : cases) {
    // The size is filled in by hand, so the three wordings are checked on either system.
    sys::CommandLineSize size;
    size.measure = c.measure;
    size.length = 40000;
    size.limit = 32766;
    EXPECT_EQ(commandTooLongText("The Java command", size).str(), c.text);
  }
}

// The system's own measure: the limits of CreateProcess on Windows and of
// the kernel's arguments on Linux, one character past them refused.
TEST(CommandLimitTest, MeasuresAgainstTheSystemsLimit) {
#ifdef _WIN32
  const uint64_t limit = 32766;
  // The whole command line counts here: "p " takes 2 characters and the x's 32764, which makes
  // 32766.
  const String at = "p " + String(static_cast<uint32_t>(limit - 2), 'x');
#else
  const uint64_t limit = 131071;
  // Here the limit is for one argument, so "p " does not count and the x's alone fill it.
  const String at = "p " + String(static_cast<uint32_t>(limit), 'x');
#endif
  const sys::CommandLineSize fits = sys::measureCommandLine(at);
  EXPECT_TRUE(fits.fits()) << fits.length << " " << fits.limit;
  const sys::CommandLineSize over = sys::measureCommandLine(at + "x");
  EXPECT_FALSE(over.fits());
  EXPECT_EQ(over.limit, limit);
  // One x more gives 32767 on Windows and 131072 on Linux.
  EXPECT_EQ(over.length, limit + 1);
  EXPECT_EQ(failureOf(at + "x"), commandTooLongText("The command", over).str());
  EXPECT_EQ(failureOf(at), "");
}

}  // namespace
}  // namespace tw
