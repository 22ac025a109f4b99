/*
 * Judges a member's name from its text alone, without touching the file system, and turns names
 * into system paths. One pass over the characters refuses what may not stand anywhere in a name,
 * then a second cuts the name at its slashes and judges the parts. The first rule broken decides
 * the reason returned, which is a string literal and needs no freeing. memberPath checks nothing,
 * so a name has to pass unsafeMemberNameReason before its path is used.
 */
#include "runtime/member_names.h"

#include <cstring>

#include "base/paths.h"

namespace tw {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether part, up to its first dot, is one of the names Windows keeps for
// devices. Checked for every part of every name of a runtime at each start,
// so the stem is compared in place.
bool isDeviceName(const String& part) {
  constexpr uint32_t kLongestDeviceName = 7;  // CONOUT$
  char stem[kLongestDeviceName + 1];
  uint32_t length = 0;
  for (; length < part.length() && part[length] != '.'; ++length) {
    // Tested before the write: an eighth character ends the comparison, which keeps the last
    // element of stem free for the terminator.
    if (length == kLongestDeviceName) return false;
    stem[length] = upper(part[length]);
  }
  stem[length] = '\0';
  static const char* const kFixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* fixed : kFixed) {
    if (std::strcmp(stem, fixed) == 0) return true;
  }
  // Exactly four characters, so "COM" and "COM10" pass while "com1" is refused.
  if (length == 4 && (std::strncmp(stem, "COM", 3) == 0 || std::strncmp(stem, "LPT", 3) == 0)) {
    return stem[3] >= '0' && stem[3] <= '9';
  }
  return false;
}

const char* unsafePartReason(const String& part) {
  if (part.empty()) return "it has an empty part";
  if (part == "." || part == "..") return "it names a folder above or beside its own";
  const char last = part[part.length() - 1];
  if (last == '.' || last == ' ') return "a part of it ends in a dot or a blank";
  if (isDeviceName(part)) return "a part of it is a device name";
  return nullptr;
}

}  // namespace

const char* unsafeMemberNameReason(const String& name) {
  if (name.empty()) return "it is empty";
  if (name[0] == '/') return "it is an absolute name";
  for (uint32_t i = 0; i < name.length(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == '\\') return "it holds a backslash";
    if (c == ':') return "it holds a colon (a drive letter or a stream)";
    if (c < 0x20 || c == 0x7F) return "it holds a control character";
    if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') {
      return "it holds a character that Windows names may not";
    }
  }
  // A folder's name ends in one "/".
  const uint32_t end = name[name.length() - 1] == '/' ? name.length() - 1 : name.length();
  // The bound is inclusive so that a doubled slash at the end is caught. For "bin//", end is 4:
  // the first part is "bin", then start is 4 and the part is empty. For "bin/", end is 3 and the
  // loop stops after "bin".
  uint32_t start = 0;
  while (start <= end) {
    uint32_t slash = name.find('/', start);
    if (slash == String::npos || slash > end) slash = end;
    if (const char* reason = unsafePartReason(name.substr(start, slash - start))) return reason;
    start = slash + 1;
  }
  return nullptr;
}

String memberPath(const String& name) {
  String path = name;
  if (kPathSeparator == '/') return path;
  String converted;
  for (uint32_t i = 0; i < path.length(); ++i) {
    converted.append(String(1, path[i] == '/' ? kPathSeparator : path[i]));
  }
  return converted;
}

}  // namespace tw
