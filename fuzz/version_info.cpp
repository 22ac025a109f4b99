// The version resource: the reader on any bytes, and a round trip of
// version information made from the input. The input's first 16 bytes are
// the two version numbers; the rest, split at each zero byte pair, gives
// keys and values in turn (as 16-bit units). What the writer accepts must
// read back equal.
#include "image/version_info.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/byte_io.h"

using namespace twpack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    parseVersionResource(bytes);
  } catch (const FormatError&) {
  }
  if (size < 16) return 0;
  VersionInfo info;
  std::memcpy(info.fileVersion.parts, data, 8);
  std::memcpy(info.productVersion.parts, data + 8, 8);
  std::u16string texts;
  for (size_t at = 16; at + 1 < size; at += 2) {
    texts += static_cast<char16_t>(data[at] | data[at + 1] << 8);
  }
  // Keys and values hold no zero unit: the resource stores them
  // zero-terminated.
  std::u16string key;
  bool haveKey = false;
  size_t start = 0;
  while (start <= texts.size()) {
    size_t end = texts.find(u'\0', start);
    if (end == std::u16string::npos) end = texts.size();
    const std::u16string part = texts.substr(start, end - start);
    if (haveKey) {
      if (!key.empty()) info.strings.push_back({key, part});
    } else {
      key = part;
    }
    haveKey = !haveKey;
    start = end + 1;
  }
  std::string resource;
  try {
    resource = versionResource(info);
  } catch (const FormatError&) {
    return 0;
  }
  if (!(parseVersionResource(resource) == info)) std::abort();
  return 0;
}
