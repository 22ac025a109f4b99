/*
 * Finds a JVM's version text and reduces it to a feature release number. A version reported in the
 * run context wins over the release file, which is read only when the context has none. The two
 * public functions are independent: the caller passes the text of one to the other.
 */
#include "launch/java_version.h"

#include "base/paths.h"
#include "base/string_list.h"
#include "core/token_expander.h"
#include "launch/sibling_files.h"

namespace tw {

namespace {

const char kReleaseFile[] = "release";
const char kVersionKey[] = "JAVA_VERSION=";

// The decimal number at position, which moves past it; -1 without a digit.
int32_t numberAt(const String& text, uint32_t& position) {
  int32_t value = -1;
  while (position < text.length() && text[position] >= '0' && text[position] <= '9') {
    const int32_t digit = text[position] - '0';
    // Past 100000 further digits are consumed but no longer counted, so the value stays far below
    // overflow while position still reaches the end of the digits.
    value = value < 0 ? digit : (value > 100000 ? value : value * 10 + digit);
    ++position;
  }
  return value;
}

// JAVA_VERSION="11.0.2" of the release file, without its quotes.
String releaseFileVersion(const String& home) {
  StringList lines;
  if (home.empty() || !readTrimmedLines(joinPath(home, kReleaseFile), lines)) return String();
  const String key(kVersionKey);
  for (int32_t i = 0; i < lines.count(); ++i) {
    const String& line = lines.at(i);
    if (line.compare(0, key.length(), key) != 0) continue;
    String value = line.substr(key.length());
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (value.length() >= 2 && value[0] == '"' && value[value.length() - 1] == '"') {
      value = value.substr(1, value.length() - 2);
    }
    return value;
  }
  return String();
}

}  // namespace

int32_t javaFeatureRelease(const String& version) {
  uint32_t position = 0;
  const int32_t first = numberAt(version, position);
  if (first < 0) return 0;
  // "1.8.0_292" stops at position 1 on the dot and goes on to read 8; "10.0.1" returns 10 here,
  // and a bare "1" stays 1.
  if (first != 1 || position >= version.length() || version[position] != '.') return first;
  ++position;
  const int32_t second = numberAt(version, position);
  return second < 0 ? first : second;
}

String knownJavaVersion(const RunContext& context, const String& home) {
  const String path = revealPaths(home);
  const String reported = context.javaVersions.of(path);
  return reported.empty() ? releaseFileVersion(path) : reported;
}

}  // namespace tw
