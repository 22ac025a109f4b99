// What a launcher file's program image carries besides the stub's own
// resources: an icon, version information and an application manifest, set
// from twpack build's options or the build manifest's tags.
#ifndef TW_TOOLS_TWPACK_STUB_RESOURCES_H_
#define TW_TOOLS_TWPACK_STUB_RESOURCES_H_

#include <optional>
#include <string>
#include <vector>

#include "base/string.h"
#include "image/pe_image.h"

namespace twpack {

enum ResourceField {
  kIconField,
  kFileVersionField,
  kProductVersionField,
  kProductNameField,
  kCompanyField,
  kDescriptionField,
  kCopyrightField,
  kOriginalFilenameField,
  kAppManifestField,
  kResourceFieldCount
};

struct ResourceFieldInfo {
  const char* option;      // "--file-version"
  const char* tag;         // "FILE_VERSION", in the build manifest
  const char* versionKey;  // "FileVersion" in the version texts; null for the files
  const char* argument;    // "VERSION", for the help
  const char* help;
};

const ResourceFieldInfo& resourceField(int field);
// The field an option or a manifest tag sets, or -1.
int resourceFieldOfOption(const tw::String& option);
int resourceFieldOfTag(const tw::String& tag);

struct ResourceRequest {
  // Per field: a file path (icon, manifest) or a text in the system's code
  // page (version numbers and texts).
  std::optional<tw::String> values[kResourceFieldCount];

  bool any() const;
  bool wantsVersion() const;
};

// Why value cannot be used for field, or empty: a version number that is
// not one to four numbers from 0 to 65535, a text that is not valid in the
// system's code page.
std::string resourceValueFault(int field, const tw::String& value);

// The stub's program image with the requested resources added to its own:
// the icon replaces the first icon group, the version information and the
// manifest replace any the stub has. Reads every file first and throws
// CommandError (bad input) naming the file and the problem; nothing is
// written.
std::string stubWithResources(const tw::String& stub, const ResourceRequest& request);

// The lines with which twpack list shows the icon, version information and
// manifest of a program image. Throws FormatError for a damaged resource
// section.
std::vector<std::string> describeResources(const PeImage& image);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_STUB_RESOURCES_H_
