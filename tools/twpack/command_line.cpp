#include "command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace twpack {

namespace {

bool parseWhole(const tw::String& text, int64_t lowest, int64_t highest, int64_t& value) {
  const char* start = text.cStr();
  if (text.empty() || !((start[0] >= '0' && start[0] <= '9') || start[0] == '-')) return false;
  char* end = nullptr;
  errno = 0;
  const long long scanned = std::strtoll(start, &end, 10);
  if (errno != 0 || end != start + text.length()) return false;
  if (scanned < lowest || scanned > highest) return false;
  value = scanned;
  return true;
}

}  // namespace

void usageError(const tw::String& message) { throw CommandError(kExitUsage, message); }

void inputError(const tw::String& message) { throw CommandError(kExitBadInput, message); }

void printError(const tw::String& message) { std::fprintf(stderr, "twpack: %s\n", message.cStr()); }

bool parseInt32(const tw::String& text, int32_t& value) {
  int64_t scanned = 0;
  if (!parseWhole(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                  scanned)) {
    return false;
  }
  value = static_cast<int32_t>(scanned);
  return true;
}

bool parseUInt32(const tw::String& text, uint32_t& value) {
  int64_t scanned = 0;
  if (!parseWhole(text, 0, std::numeric_limits<uint32_t>::max(), scanned)) return false;
  value = static_cast<uint32_t>(scanned);
  return true;
}

tw::String baseName(const tw::String& path) {
  const uint32_t separator = path.findLastOf("/\\");
  return separator == tw::String::npos ? path : path.substr(separator + 1);
}

tw::String pathBeside(const tw::String& namingFile, const tw::String& path) {
  const bool absolute = path[0] == '/' || path[0] == '\\' || (path.length() > 1 && path[1] == ':');
  const uint32_t separator = namingFile.findLastOf("/\\");
  if (absolute || separator == tw::String::npos) return path;
  return namingFile.substr(0, separator + 1) + path;
}

}  // namespace twpack
