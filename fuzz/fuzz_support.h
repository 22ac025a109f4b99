// What the fuzz targets share: turning the fuzzer's bytes into the
// launcher's types.
#ifndef TW_FUZZ_FUZZ_SUPPORT_H_
#define TW_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/exceptions.h"
#include "base/string.h"
#include "tags/tag_file.h"

namespace tw::fuzzing {

inline String toString(const uint8_t* data, size_t size) {
  return String(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
}

// Parses text as a whole tag file; false when the reader rejects it.
inline bool parseTagText(TagFile& tags, const std::string& text, const char* sourceName) {
  try {
    tags.parseText(String(text), sourceName);
  } catch (const LauncherException&) {
    return false;
  }
  return true;
}

// Touches every tag and value, so that the sanitizers see each byte kept.
inline size_t walkTags(const TagFile& tags) {
  size_t bytes = 0;
  StringList names = tags.tagNames();
  for (int32_t i = 0; i < names.count(); ++i) {
    for (int32_t v = 0; v < tags.valueCount(names.at(i)); ++v) {
      bytes += tags.value(names.at(i), static_cast<uint32_t>(v)).length();
    }
  }
  return bytes;
}

}  // namespace tw::fuzzing

#endif  // TW_FUZZ_FUZZ_SUPPORT_H_
