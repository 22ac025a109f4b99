#include "core/message_codes.h"

#include <gtest/gtest.h>

#include "core/message_text.h"
#include "platform/system.h"

namespace tw {
namespace {

class MessageForCode : public testing::Test {};

// The English texts, as the launcher shows them without a translation.
TEST_F(MessageForCode, GivesTheEnglishTextOfEveryCode) {
  const char* const english[] = {
      "Could not load the input file.",
      "Error loading instructions file.",
      "Error loading launch script.",
      "Error loading JVM file.",
      "Invalid JVM file id.",
      "Invalid action in input file: ",
      "A log file name must be specified after the -log option on the command line.",
      "Unable to extract embedded files from the launcher. ",
      "Unable to load the launcher file index. ",
      "No JVM installer was included in the launcher.",
      "The JVM is not valid.",
      "An input file name must follow the '-in' command line option.",
      "A suitable JVM could not be found. Please run the program again using the option "
      "-tw:javahome <JAVA HOME DIR>",
      "Unable to search for all JVMs. ",
      "Unable to open input file specified on the command line after the -in option.",
      "Error writing file = ",
      " There may not be enough temporary disk space. Try using -tw:tempdir to use a temporary "
      "directory on a partition with more disk space.",
      "Canceled by the user.",
      "Cannot use %1!s! as the temp directory because it does not exist. Please run the program "
      "again using the option -tw:tempdir <temp dir> to specify a different directory to use.",
  };
  static_assert(sizeof english / sizeof english[0] == kMessageTempDirMissing + 1);
  for (uint32_t code = 0; code <= kMessageTempDirMissing; ++code) {
    EXPECT_EQ(messageForCode(code).str(), english[code]) << "code " << code;
  }
}

TEST_F(MessageForCode, IsEmptyOutsideTheCodes) {
  EXPECT_EQ(messageForCode(kMessageTempDirMissing + 1).str(), "");
  EXPECT_EQ(messageForCode(0xFFFFFFFFu).str(), "");
}

}  // namespace
}  // namespace tw
