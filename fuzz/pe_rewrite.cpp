// The rewrite of twpack build on a fuzzed stub: the input's first byte
// picks which resources are set (icon, version numbers, version texts,
// application manifest; at least one), the rest is the stub. A stub the
// packer takes must give an image that reads back with the resources
// asked for and the stub's other resources, and whose every byte outside
// the resources is the stub's. Bad input ends in a refusal (CommandError);
// anything else escapes and is a finding.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "command_line.h"
#include "image/byte_io.h"
#include "image/icon_file.h"
#include "image/icon_test_file.h"
#include "image/pe_image.h"
#include "image/resource_tree.h"
#include "image/version_info.h"
#include "stub_resources.h"

using namespace twpack;

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>\n";

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Files of this process: fuzzing jobs run side by side.
std::string scratch(const char* name) {
  static const std::string prefix =
      "/tmp/tw_fuzz_rewrite_" + std::to_string(reinterpret_cast<uintptr_t>(&prefix)) + "_";
  return prefix + name;
}

const std::string& iconPath() {
  static const std::string path = [] {
    const std::string p = scratch("app.ico");
    writeFile(p, testing_support::iconFile({{16, testing_support::pngPicture(40)},
                                            {32, testing_support::bitmapPicture(30)}}));
    return p;
  }();
  return path;
}

const std::string& manifestPath() {
  static const std::string path = [] {
    const std::string p = scratch("app.manifest");
    writeFile(p, kManifest);
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned choice = data[0] % 15 + 1;
  const std::string stubBytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string stub = scratch("stub.exe");
  writeFile(stub, stubBytes);

  ResourceRequest request;
  if (choice & 1) request.values[kIconField] = tw::String(iconPath());
  if (choice & 2) {
    request.values[kFileVersionField] = "1.2.3.4";
    request.values[kProductVersionField] = "5.6";
  }
  if (choice & 4) {
    request.values[kCompanyField] = "Example";
    request.values[kDescriptionField] = "An example";
    request.values[kCopyrightField] = "(c) Example";
    request.values[kOriginalFilenameField] = "app.exe";
    request.values[kProductNameField] = "App";
  }
  if (choice & 8) request.values[kAppManifestField] = tw::String(manifestPath());

  std::string result;
  try {
    result = stubWithResources(tw::String(stub), request);
  } catch (const CommandError& refusal) {
    check(refusal.exitValue() == kExitBadInput);
    return 0;
  }

  const PeImage before(stubBytes);
  const PeImage after(result);
  check(before.changeOutsideResources(after).empty());
  const ResourceTree old = readResourceTree(before);
  const ResourceTree tree = readResourceTree(after);
  const ResourceName* version = tree.findName(ResourceId::of(kVersionResource), ResourceId::of(1));
  if (choice & 6) {
    check(version && version->languages.size() == 1);
    const VersionInfo info = parseVersionResource(version->languages[0].data);
    if (choice & 2) check(info.fileVersion.text() == "1.2.3.4");
    // The version numbers are texts too.
    check(info.strings.size() == ((choice & 4) ? 5u : 0u) + ((choice & 2) ? 2u : 0u));
  }
  if (choice & 8) {
    const ResourceName* manifest =
        tree.findName(ResourceId::of(kManifestResource), ResourceId::of(1));
    check(manifest && manifest->languages.size() == 1 && manifest->languages[0].data == kManifest);
  }
  if (choice & 1) {
    const ResourceType* groups = tree.findType(ResourceId::of(kIconGroupResource));
    check(groups && !groups->names.empty());
    check(parseIconGroup(groups->names.front().languages.front().data).size() == 2);
  }
  // Every type the options do not touch stays as the stub has it.
  for (const ResourceType& type : old.types) {
    const uint16_t number = type.id.named ? 0 : type.id.number;
    if (number == kIconResource || number == kIconGroupResource || number == kVersionResource ||
        number == kManifestResource) {
      continue;
    }
    const ResourceType* kept = tree.findType(type.id);
    check(kept && *kept == type);
  }
  return 0;
}
