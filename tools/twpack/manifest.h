// The build manifest, a tag file:
//
//   STUB:  twlaunch.exe              optional; --stub wins
//   KIND:  0                         optional; --kind wins
//   FILE_1:  instructions.txt        files numbered from 1 without gaps
//   TYPE_1:  instructions            a number 0 to 7 or a type name
//   ID_1:  0
//   NAME_1:  instructions.txt        optional; the file's own name otherwise
//   COMPRESSED_1:  12 40960          optional; decompressed file count, size
//   ICON:  app.ico                   optional resources of the program image,
//   FILE_VERSION:  1.2.3.4           one tag per resource option of twpack
//   APP_MANIFEST:  app.manifest      build (see stub_resources.h)
//   RUNTIME:  jre                    optional; a Java runtime folder packed
//                                    as the runtime entry; --runtime wins
//
// Relative paths are taken from the manifest's directory.
#ifndef TW_TOOLS_TWPACK_MANIFEST_H_
#define TW_TOOLS_TWPACK_MANIFEST_H_

#include <cstdint>
#include <vector>

#include "base/string.h"
#include "payload/payload_writer.h"
#include "stub_resources.h"

namespace twpack {

struct Manifest {
  tw::String stub;
  bool kindGiven = false;
  uint8_t kind = 0;
  std::vector<tw::PackedFile> files;
  ResourceRequest resources;
  tw::String runtime;  // a runtime folder, or empty
};

// Reads the manifest at path. Throws CommandError (bad input) naming the
// manifest and the tag at fault.
Manifest readManifest(const tw::String& path);

// Shared with the command line: "COUNT SIZE" of a compressed entry, the
// type, and the default name.
bool parseCompressed(const tw::String& count, const tw::String& size, tw::PackedFile& file);
bool parseType(const tw::String& text, int32_t& type);
tw::String typeNamesHelp();

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_MANIFEST_H_
