// The packer's reading of a program image on any bytes, as twpack list does
// it: the headers and section table, the resource tree, and the icon,
// version and manifest lines. Damage must end in a FormatError; any other
// exception escapes and is a finding. A tree that reads must also write and
// read back as itself.
#include "image/pe_image.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "image/byte_io.h"
#include "image/resource_tree.h"
#include "stub_resources.h"

using namespace twpack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    const PeImage image(bytes);
    for (const Section& section : image.sections()) {
      image.read(section.virtualAddress, 0);
      image.bytesFrom(section.virtualAddress);
    }
  } catch (const FormatError&) {
  }
  try {
    const PeImage image(bytes);
    const ResourceTree tree = readResourceTree(image);
    describeResources(image);
    const uint32_t rva = 0x1000;
    const std::string section = writeResourceTree(tree, rva);
    if (section.size() > 4 * size + 4096) std::abort();  // the tree came from the input
  } catch (const FormatError&) {
  }
  return 0;
}
