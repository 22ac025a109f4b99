// The tag-file reader on any bytes: whole, and from an offset with a length
// limit (the first eight bytes choose both).
#include "tags/tag_file.h"

#include <cstring>
#include <string>

#include "base/exceptions.h"
#include "fuzz_support.h"

using namespace tw;

namespace {

void parse(const std::string& text, int32_t offset, int32_t length) {
  TagFile tags;
  MemoryReader reader{String(text)};
  try {
    tags.parse(reader, "fuzz", offset, length);
  } catch (const LauncherException&) {
    return;
  }
  fuzzing::walkTags(tags);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  parse(text, 0, -1);
  if (size < 8) return 0;
  uint32_t offset = 0;
  uint32_t length = 0;
  std::memcpy(&offset, data, 4);
  std::memcpy(&length, data + 4, 4);
  // Offsets within the text and a little past it; any length, -1 included.
  parse(text, static_cast<int32_t>(offset % (size + 16)), static_cast<int32_t>(length));
  return 0;
}
