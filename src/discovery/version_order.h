// Version numbers as JVMs and their installers write them: in folder and
// registry key names (jdk-17.0.10, zulu-21, 1.8.0_202) and in the system
// properties a JVM reports (java.version, java.class.version).
#ifndef TW_DISCOVERY_VERSION_ORDER_H_
#define TW_DISCOVERY_VERSION_ORDER_H_

#include <vector>

#include "base/string.h"

namespace tw {

// Compares two names as version numbers, word by word: a name is read as
// runs of digits and runs of letters, anything else only separating them
// (so jdk-17.0.2, jdk_17_0_2 and jdk17.0.2 read alike). Numbers compare by
// their value (10 after 9, 007 equal to 7), words byte by byte (letter
// case ignored when ignoreCase), and a number comes after a word; a name
// that goes on where the other ends is the greater. Names equal in that
// sense are ordered by their exact bytes. Returns a negative number, 0 or
// a positive number.
int compareVersionNames(const String& left, const String& right, bool ignoreCase);

// Sorts names newest first: the greatest by compareVersionNames first.
void sortNewestFirst(std::vector<String>& names, bool ignoreCase);

// The numbers of a version: digit runs separated by '.' or '_' (so
// 1.8.0_202 is 1, 8, 0, 202), each without its leading zeros. The old
// form 1.x is read as x: 1.8 is 8. Reading stops at the first character
// that does not continue the version; consumed tells how many were read.
// False when text does not begin with a digit.
bool readVersion(const String& text, std::vector<String>& numbers, uint32_t& consumed);

// Compares two versions read by readVersion number by number, a missing
// number counting as 0 (11 equals 11.0.0).
int compareVersions(const std::vector<String>& left, const std::vector<String>& right);

// Whether an expected property value asks for a minimum version: it
// begins with ">=" (">=11", ">=1.8", ">= 17.0.2").
bool isMinimumVersion(const String& expected);

// The minimum of such a value: the text after ">=" and blanks, which must
// be a version and nothing more. False when it is not.
bool readMinimumVersion(const String& expected, std::vector<String>& minimum);

// Whether a reported value is a version at least as new as minimum. Text
// after the version is ignored (17.0.2+8 is 17.0.2); a value that is not
// a version ("null", "") is not.
bool isAtLeast(const String& reported, const std::vector<String>& minimum);

// The bounds an expected property value may set on a version: ">=" (at
// least), "<=" (at most) and "<" (below). A property named twice gives a
// range (java.version=>=11 and java.version=<22).
enum class VersionBound { kNone, kAtLeast, kAtMost, kBelow };

// The bound that expected begins with, kNone when it begins with none.
VersionBound versionBoundOf(const String& expected);

// The version after the bound's mark and blanks, which must be a version
// and nothing more. False when expected has no bound or no such version.
bool readVersionBound(const String& expected, VersionBound& bound, std::vector<String>& version);

// Whether reported is a version within the bound; a value that is not a
// version ("null", "") is not.
bool meetsVersionBound(const String& reported, VersionBound bound,
                       const std::vector<String>& version);

}  // namespace tw

#endif  // TW_DISCOVERY_VERSION_ORDER_H_
