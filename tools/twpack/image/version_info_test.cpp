/*
 * Checks the version number parser and the version resource in both directions. sample() supplies
 * one VersionInfo that the resource tests share: its bytes are compared with fixed offsets, read
 * back, made too long and damaged. The offsets hold because the root's key and fixed block have
 * constant sizes, so a change to the layout in versionResource shows up here first.
 */
#include "version_info.h"

#include <gtest/gtest.h>

#include "byte_io.h"

namespace twpack {
namespace {

// Gives the bytes without a terminator; callers add two zero bytes where they need one.
std::string utf16(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) append16(bytes, unit);
  return bytes;
}

TEST(VersionNumber, OneToFourNumbersUpTo65535) {
  const struct {
    const char* text;
    bool valid;
    VersionNumber number;
  } cases[] = {
      {"1", true, {{1, 0, 0, 0}}},
      {"1.2", true, {{1, 2, 0, 0}}},
      {"1.2.3.4", true, {{1, 2, 3, 4}}},
      {"65535.0.007.65535", true, {{65535, 0, 7, 65535}}},
      {"", false, {}},
      {"1.", false, {}},
      {".1", false, {}},
      {"1..2", false, {}},
      {"1.2.3.4.5", false, {}},
      {"65536", false, {}},
      {"0000001", false, {}},
      {"-1", false, {}},
      {"1.2b", false, {}},
      {" 1", false, {}},
      {"1 ", false, {}},
      {"v1", false, {}},
  };
  for (const auto& c : cases) {
    VersionNumber number{{9, 9, 9, 9}};
    EXPECT_EQ(parseVersionNumber(c.text, number), c.valid) << '"' << c.text << '"';
    if (c.valid) {
      EXPECT_EQ(number, c.number) << c.text;
    }
  }
}

// The texts cover characters beyond ASCII, one outside the 16-bit range that takes two units, and
// an empty value, which is stored as its terminator alone.
VersionInfo sample() {
  VersionInfo info;
  info.fileVersion = {{1, 2, 3, 4}};
  info.productVersion = {{5, 6, 0, 0}};
  info.strings = {{u"CompanyName", u"M\u00fcller & S\u00f6hne \u00a9"},
                  {u"FileVersion", u"1.2.3.4"},
                  {u"ProductName", u"\u65e5\u672c \U0001F600"},
                  {u"Comments", u""}};
  return info;
}

TEST(VersionResource, LaysOutTheStructuresOnFourByteBoundaries) {
  const std::string data = versionResource(sample());
  // The root: its length, the fixed part's length, binary, its key.
  EXPECT_EQ(get16(data, 0), data.size());
  EXPECT_EQ(get16(data, 2), 52);
  EXPECT_EQ(get16(data, 4), 0);
  // 15 units and the terminator make 32 bytes after the 6-byte header, ending at 38.
  EXPECT_EQ(data.substr(6, 32), utf16(u"VS_VERSION_INFO") + std::string(2, '\0'));
  // The fixed part on the next 32-bit boundary, 40.
  EXPECT_EQ(get32(data, 40), 0xFEEF04BDu);
  EXPECT_EQ(get32(data, 48), 0x00010002u);  // file version 1.2
  EXPECT_EQ(get32(data, 52), 0x00030004u);  // .3.4
  EXPECT_EQ(get32(data, 56), 0x00050006u);  // product version 5.6
  EXPECT_EQ(get32(data, 60), 0u);
  EXPECT_EQ(get32(data, 72), 0x00040004u);  // Windows NT, 32 bit
  EXPECT_EQ(get32(data, 76), 1u);           // an application

  // Each text: length, length of the value in characters with its
  // terminator, text type, key, then the value on a 32-bit boundary.
  for (const VersionString& entry : sample().strings) {
    // The terminator is part of the search, so a longer key that merely begins the same way does
    // not match.
    const size_t key = data.find(utf16(entry.key) + std::string(2, '\0'));
    ASSERT_NE(key, std::string::npos);
    // The key directly follows the header of 6 bytes, so its node begins that far before it.
    const size_t node = key - 6;
    EXPECT_EQ(node % 4, 0u);
    EXPECT_EQ(get16(data, node + 2), entry.value.size() + 1);
    EXPECT_EQ(get16(data, node + 4), 1);
    const size_t value = alignUp(key + 2 * entry.key.size() + 2, 4);
    EXPECT_EQ(data.substr(value, 2 * entry.value.size() + 2),
              utf16(entry.value) + std::string(2, '\0'));
    // The length ends right after the value's terminator; padding before the next node is not
    // counted.
    EXPECT_EQ(get16(data, node), value + 2 * entry.value.size() + 2 - node);
  }
  EXPECT_NE(data.find(utf16(u"040904B0")), std::string::npos);
  const size_t translation = data.find(utf16(u"Translation"));
  ASSERT_NE(translation, std::string::npos);
  EXPECT_EQ(get16(data, translation - 6 + 2), 4);  // four bytes of value
  // The translation is the last thing written and nothing pads it, so its four bytes close the
  // resource, low byte first.
  EXPECT_EQ(data.substr(data.size() - 4), std::string("\x09\x04\xB0\x04", 4));
}

TEST(VersionResource, ReadsBackAsWritten) {
  // Works on whole structures, so the order of the strings, the table key and the translations
  // must survive too.
  EXPECT_EQ(parseVersionResource(versionResource(sample())), sample());
}

TEST(VersionResource, TextsTooLongForTheSixteenBitLengthsAreRefused) {
  VersionInfo info = sample();
  // 33000 characters pass the check on units, 33001 with the terminator, but the node needs 40 +
  // 66002 = 66042 bytes. The error therefore comes from the node's size.
  info.strings.push_back({u"FileDescription", std::u16string(33000, u'x')});
  try {
    versionResource(info);
    FAIL() << "no error";
  } catch (const FormatError& fault) {
    EXPECT_NE(fault.reason().find("more than the 65535 a version resource can hold"),
              std::string::npos)
        << fault.reason();
  }
}

TEST(VersionResource, ADamagedResourceIsReported) {
  const std::string good = versionResource(sample());
  std::string longer = good;
  // The root now claims 10 bytes more than the data has.
  put16(longer, 0, static_cast<uint16_t>(good.size() + 10));
  std::string zeroChild = good;
  // The root's fixed part runs from 40 for 52 bytes, so its first child begins at 92. A length of
  // 0 must be refused, or reading the children would not advance.
  put16(zeroChild, 92, 0);  // the StringFileInfo node
  std::string otherKey = good;
  // Byte 6 is the low byte of the key's first unit. The structure stays intact, so only the
  // comparison of the key can fail.
  otherKey[6] = 'X';
  const struct {
    std::string data;
    const char* reason;
  } cases[] = {
      {good.substr(0, 4), "the version information is cut short"},
      {longer, "a length in the version information is wrong"},
      {zeroChild, "a length in the version information is wrong"},
      {good.substr(0, 60), "a length in the version information is wrong"},
      {otherKey, "not a version resource"},
  };
  for (const auto& c : cases) {
    try {
      parseVersionResource(c.data);
      // Reached only when nothing was thrown. Unlike FAIL, it lets the remaining cases run.
      ADD_FAILURE() << "no error: " << c.reason;
    } catch (const FormatError& fault) {
      EXPECT_EQ(fault.reason(), c.reason);
    }
  }
}

}  // namespace
}  // namespace twpack
