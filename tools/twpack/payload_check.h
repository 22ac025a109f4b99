// twpack's check of a payload before it ships: the tag files read with the
// launcher's own parsers, and what would fail or surprise at run time
// reported as file:line: message. Used by twpack check, and by twpack build
// and twpack app before they write.
#ifndef TW_TOOLS_TWPACK_PAYLOAD_CHECK_H_
#define TW_TOOLS_TWPACK_PAYLOAD_CHECK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/string.h"

namespace twpack {

// One file of the payload: its text for the tag file types, its type and
// id as the index holds them.
struct CheckedFile {
  tw::String source;  // how messages name it: a path, or "launcher(entry)"
  std::string text;   // the bytes of a tag file; unused for the archives
  int32_t type = 0;
  int32_t id = 0;
  // The entry's name and compressed mark, when they are those of an index
  // (a launcher file, or files about to be packed).
  bool indexed = false;
  tw::String name;
  bool compressed = false;
};

struct Finding {
  tw::String source;
  int32_t line = 0;  // 1-based; 0 when the finding is about the whole file
  bool error = true;
  tw::String message;

  // "source:line: message", with "warning: " before the message of a
  // warning.
  tw::String text() const;
};

// Every finding for the payload, file by file in order. With complete set,
// the files are the whole payload, so what they refer to (an id, an
// application archive, a verifier) must be among them.
std::vector<Finding> checkPayload(const std::vector<CheckedFile>& files, bool complete);

// Whether any finding is an error.
bool hasErrors(const std::vector<Finding>& findings);

// Whether name is "runtime-" + 64 lowercase hex digits + ".zip".
bool isRuntimeEntryName(const tw::String& name);

// The known name nearest to name (at most two edits away), or empty.
tw::String nearestName(const tw::String& name, const std::vector<tw::String>& known);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_PAYLOAD_CHECK_H_
