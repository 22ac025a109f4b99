// The version resource that a file's Properties show: fixed file and
// product version numbers, and texts (company, description, ...) in one
// string table for US English and the Unicode code page, with the matching
// translation entry.
#ifndef TW_TOOLS_TWPACK_IMAGE_VERSION_INFO_H_
#define TW_TOOLS_TWPACK_IMAGE_VERSION_INFO_H_

#include <cstdint>
#include <string>
#include <vector>

namespace twpack {

// Four numbers from 0 to 65535, major first.
struct VersionNumber {
  uint16_t parts[4] = {0, 0, 0, 0};
  std::string text() const;  // "1.2.0.0"
  bool operator==(const VersionNumber&) const = default;
};

// Reads "1", "1.2", "1.2.3" or "1.2.3.4": one to four decimal numbers from
// 0 to 65535, separated by single dots; missing numbers are 0.
bool parseVersionNumber(const std::string& text, VersionNumber& number);

struct VersionString {
  std::u16string key;  // "CompanyName", ...
  std::u16string value;
  bool operator==(const VersionString&) const = default;
};

inline constexpr char16_t kEnglishUnicodeTable[] = u"040904B0";
// US English (0x0409) in the Unicode code page (1200 = 0x04B0), as the
// translation entry stores it: language in the low word.
inline constexpr uint32_t kEnglishUnicodeTranslation = 0x04B00409;

struct VersionInfo {
  VersionNumber fileVersion;
  VersionNumber productVersion;
  std::u16string tableKey = kEnglishUnicodeTable;
  std::vector<VersionString> strings;  // in resource order
  std::vector<uint32_t> translations = {kEnglishUnicodeTranslation};
  bool operator==(const VersionInfo&) const = default;
};

// The bytes of the resource (VS_VERSIONINFO). Throws FormatError when the
// texts are too long for its 16-bit lengths.
std::string versionResource(const VersionInfo& info);

// Reads a version resource back: the fixed numbers, the first string table
// and the translations. Throws FormatError when it is damaged.
VersionInfo parseVersionResource(const std::string& data);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_IMAGE_VERSION_INFO_H_
