/*
 * Puts an icon, version information and an application manifest into a copy of the Windows
 * launcher stub, and describes those a program already has. A request holds one optional value for
 * each field; stubWithResources reads and checks the inputs, loads the stub's resources as a tree,
 * lets the set functions change it, writes a new image and reads that back before returning it.
 * The field table ties together options, tags and version keys for the lookups and checks. Damaged
 * input is reported through inputError there, while describeResources leaves format errors to its
 * caller.
 */
#include "stub_resources.h"

#include <cstdio>
#include <set>

#include "base/utf8.h"
#include "command_line.h"
#include "image/byte_io.h"
#include "image/icon_file.h"
#include "image/pe_image.h"
#include "image/resource_tree.h"
#include "image/version_info.h"
#include "image/xml_check.h"
#include "platform/system.h"

namespace twpack {

namespace {

// Looked up by field number, so the rows must stay in the order of the field constants. A null
// version key marks a field that is no version text: wantsVersion and resourceValueFault rely on
// that.
const ResourceFieldInfo kFields[kResourceFieldCount] = {
    {"--icon", "ICON", nullptr, "ICO", "the icon, an .ico file with all its pictures"},
    {"--file-version", "FILE_VERSION", "FileVersion", "VERSION",
     "the file version, up to four numbers: 1.2.3.4"},
    {"--product-version", "PRODUCT_VERSION", "ProductVersion", "VERSION",
     "the product version, up to four numbers"},
    {"--product-name", "PRODUCT_NAME", "ProductName", "TEXT", "the product name"},
    {"--company", "COMPANY", "CompanyName", "TEXT", "the company name"},
    {"--description", "DESCRIPTION", "FileDescription", "TEXT", "the file description"},
    {"--copyright", "COPYRIGHT", "LegalCopyright", "TEXT", "the copyright notice"},
    {"--original-filename", "ORIGINAL_FILENAME", "OriginalFilename", "NAME",
     "the original file name"},
    {"--app-manifest", "APP_MANIFEST", nullptr, "XML", "the application manifest, an XML file"},
};

// The version texts in the order a resource compiler writes them.
const int kVersionTextOrder[] = {kCompanyField,       kDescriptionField,      kFileVersionField,
                                 kCopyrightField,     kOriginalFilenameField, kProductNameField,
                                 kProductVersionField};

// Far more than any icon or manifest needs, and small enough that the
// program image stays loadable.
const uint64_t kMaxResourceFileSize = 16 * 1024 * 1024;
const uint16_t kNeutralLanguage = 0;
const uint16_t kVersionInfoId = 1;
// Windows takes the manifest of a program from the resource with number 1.
const uint16_t kProcessManifestId = 1;
const uint16_t kFirstIconGroupId = 1;

bool isNumberField(int field) {
  return field == kFileVersionField || field == kProductVersionField;
}

// The whole of a file that is open for reading; false when reading fails.
bool readAll(tw::sys::File& in, uint64_t size, std::string& bytes) {
  bytes.assign(static_cast<size_t>(size), '\0');
  uint32_t done = 0;
  if (!in.readAt(0, bytes.data(), static_cast<uint32_t>(size), done).ok()) return false;
  bytes.resize(done);
  return true;
}

std::string readInput(const tw::String& path, const char* what) {
  tw::sys::File in;
  if (!in.openForReading(path).ok()) inputError(path + ": cannot open the file for reading");
  uint64_t size = 0;
  if (!in.size(size).ok()) inputError(path + ": the file cannot be read");
  // Checked before any memory is set aside for the file; it also keeps the size within the 32 bits
  // that one read can take.
  if (size > kMaxResourceFileSize) {
    inputError(path + ": the file has " + tw::String(std::to_string(size)) +
               " bytes, more than the 16 MiB twpack takes for " + what);
  }
  std::string bytes;
  // readAll succeeds on a short read too, so the sizes are compared to catch a file that shrank
  // after it was measured.
  if (!readAll(in, size, bytes) || bytes.size() != size) {
    inputError(path + ": the file cannot be read");
  }
  return bytes;
}

std::u16string wide(const tw::String& text) {
  return tw::sys::utf16FromText(text);  // checked when the value was given
}

// Widens each char to one unit, which is right for ASCII only; it serves the version keys of the
// table, while user text goes through the overload above.
std::u16string wide(const char* ascii) {
  return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

// A value that was not given leaves the number at its default. The parse result is dropped because
// resourceValueFault is where a malformed number is reported.
VersionNumber numberOf(const std::optional<tw::String>& text) {
  VersionNumber number;
  if (text) parseVersionNumber(text->str(), number);
  return number;
}

// A version number lands in two places: as a number in the fixed part and, as the user typed it,
// among the texts. With --file-version 1.2 the FileVersion text stays "1.2".
VersionInfo versionOf(const ResourceRequest& request) {
  VersionInfo info;
  info.fileVersion = numberOf(request.values[kFileVersionField]);
  info.productVersion = numberOf(request.values[kProductVersionField]);
  for (int field : kVersionTextOrder) {
    if (request.values[field]) {
      info.strings.push_back({wide(kFields[field].versionKey), wide(*request.values[field])});
    }
  }
  return info;
}

// The numbers of the icon pictures that a group names; none for a damaged group.
std::set<uint16_t> picturesOf(const ResourceName& group) {
  std::set<uint16_t> ids;
  for (const ResourceLeaf& leaf : group.languages) {
    try {
      // The group is parsed before any id is inserted, so a damaged language adds nothing while
      // the other languages still count.
      for (const IconGroupEntry& entry : parseIconGroup(leaf.data)) ids.insert(entry.id);
    } catch (const FormatError&) {
    }
  }
  return ids;
}

// The icon replaces the first icon group, the one Explorer shows, keeping
// its name and language; its pictures go unless another group uses them.
void setIcon(ResourceTree& tree, const std::vector<IconImage>& images) {
  const ResourceId groupType = ResourceId::of(kIconGroupResource);
  const ResourceId pictureType = ResourceId::of(kIconResource);
  ResourceId name = ResourceId::of(kFirstIconGroupId);
  uint16_t language = kNeutralLanguage;
  const ResourceType* groups = tree.findType(groupType);
  if (groups && !groups->names.empty()) {
    // A copy, because the removal below changes the tree that groups points into.
    const ResourceName first = groups->names.front();
    name = first.id;
    if (!first.languages.empty()) language = first.languages.front().language;
    std::set<uint16_t> unused = picturesOf(first);
    tree.remove(groupType, name);
    // Looked up again, since the type may have vanished along with its last group. If the old
    // group used pictures 1, 2 and 3 and another group uses 3, only 1 and 2 are removed.
    if (const ResourceType* remaining = tree.findType(groupType)) {
      for (const ResourceName& other : remaining->names) {
        for (uint16_t id : picturesOf(other)) unused.erase(id);
      }
    }
    for (uint16_t id : unused) tree.remove(pictureType, ResourceId::of(id));
  }
  // Collected after the removal, so the numbers of the old pictures can be used again. Pictures
  // with a name instead of a number cannot clash and are left out.
  std::set<uint16_t> taken;
  if (const ResourceType* pictures = tree.findType(pictureType)) {
    for (const ResourceName& picture : pictures->names) {
      if (!picture.id.named) taken.insert(picture.id.number);
    }
  }
  std::vector<uint16_t> ids;
  // New pictures take the lowest free numbers, starting from 1: with 3 taken, three images get 1,
  // 2 and 4.
  uint32_t next = 1;
  for (size_t i = 0; i < images.size(); ++i) {
    while (taken.count(static_cast<uint16_t>(next)) != 0) ++next;
    if (next > 0xFFFF) throw FormatError("the stub has no free numbers left for icon pictures");
    ids.push_back(static_cast<uint16_t>(next++));
  }
  for (size_t i = 0; i < images.size(); ++i) {
    tree.put(pictureType, ResourceId::of(ids[i]), language, images[i].data);
  }
  // The group lists its pictures by number, so ids must match images one to one and in the same
  // order.
  tree.put(groupType, name, language, iconGroup(images, ids));
}

// Drops the whole version type first, so no old version in another language or under another
// number is left beside the new one.
void setVersion(ResourceTree& tree, const std::string& resource) {
  tree.removeType(ResourceId::of(kVersionResource));
  tree.put(ResourceId::of(kVersionResource), ResourceId::of(kVersionInfoId), kNeutralLanguage,
           resource);
}

// Replaces only the manifest with the process's number; manifests under other numbers stay.
void setManifest(ResourceTree& tree, const std::string& text) {
  tree.remove(ResourceId::of(kManifestResource), ResourceId::of(kProcessManifestId));
  tree.put(ResourceId::of(kManifestResource), ResourceId::of(kProcessManifestId), kNeutralLanguage,
           text);
}

std::string idText(const ResourceId& id) {
  return id.named ? tw::sys::toAnsiCodePage(id.name).str() : std::to_string(id.number);
}

std::string iconLine(const ResourceTree& tree) {
  const ResourceType* groups = tree.findType(ResourceId::of(kIconGroupResource));
  // Each level is checked before front() is used on it, as a tree may hold a group without
  // languages.
  if (!groups || groups->names.empty() || groups->names.front().languages.empty()) {
    return "icon: none";
  }
  // The same group that setIcon would replace, in its first language.
  const ResourceName& first = groups->names.front();
  const std::vector<IconGroupEntry> entries = parseIconGroup(first.languages.front().data);
  std::string line = "icon: group " + idText(first.id) + ", " + std::to_string(entries.size()) +
                     (entries.size() == 1 ? " picture:" : " pictures:");
  for (size_t i = 0; i < entries.size(); ++i) {
    const IconFormat& format = entries[i].format;
    // An icon directory has one byte for each side, so a picture of 256 pixels is stored as 0.
    line += (i == 0 ? " " : ", ") + std::to_string(format.width == 0 ? 256 : format.width) + "x" +
            std::to_string(format.height == 0 ? 256 : format.height) + " " +
            std::to_string(format.bitCount) + "-bit";
    // A group can name a picture that the program does not hold; it is still listed, with a mark.
    if (!tree.findName(ResourceId::of(kIconResource), ResourceId::of(entries[i].id))) {
      line += " (missing)";
    }
  }
  if (groups->names.size() > 1)
    line += "; " + std::to_string(groups->names.size() - 1) + " more groups";
  return line;
}

std::vector<std::string> versionLines(const ResourceTree& tree) {
  const ResourceName* resource =
      tree.findName(ResourceId::of(kVersionResource), ResourceId::of(kVersionInfoId));
  // Only the first language is described, even when the resource has several.
  if (!resource || resource->languages.empty()) return {"version: none"};
  const VersionInfo info = parseVersionResource(resource->languages.front().data);
  std::vector<std::string> lines = {"version: file " + info.fileVersion.text() + ", product " +
                                    info.productVersion.text()};
  for (const VersionString& entry : info.strings) {
    lines.push_back("  " + tw::sys::toAnsiCodePage(entry.key).str() + ": " +
                    tw::sys::toAnsiCodePage(entry.value).str());
  }
  return lines;
}

std::string manifestLine(const ResourceTree& tree) {
  const ResourceName* manifest =
      tree.findName(ResourceId::of(kManifestResource), ResourceId::of(kProcessManifestId));
  if (!manifest || manifest->languages.empty()) return "manifest: none";
  return "manifest: " + std::to_string(manifest->languages.front().data.size()) + " bytes";
}

}  // namespace

// The index is not checked: a -1 from the two lookups below must be dealt with before it gets
// here.
const ResourceFieldInfo& resourceField(int field) { return kFields[field]; }

// Compares the whole option exactly; -1 means that it is not a resource option.
int resourceFieldOfOption(const tw::String& option) {
  for (int field = 0; field < kResourceFieldCount; ++field) {
    if (option == kFields[field].option) return field;
  }
  return -1;
}

int resourceFieldOfTag(const tw::String& tag) {
  for (int field = 0; field < kResourceFieldCount; ++field) {
    if (tag == kFields[field].tag) return field;
  }
  return -1;
}

// What counts is whether a value was given, so an empty text counts as a request too.
bool ResourceRequest::any() const {
  for (const auto& value : values) {
    if (value) return true;
  }
  return false;
}

bool ResourceRequest::wantsVersion() const {
  for (int field = 0; field < kResourceFieldCount; ++field) {
    if (kFields[field].versionKey && values[field]) return true;
  }
  return false;
}

// Returns an empty text when the value is acceptable. Paths of an icon or a manifest are not
// judged here; their files are read and checked in stubWithResources.
std::string resourceValueFault(int field, const tw::String& value) {
  if (isNumberField(field)) {
    VersionNumber number;
    if (!parseVersionNumber(value.str(), number)) {
      return "\"" + value.str() +
             "\" is not a version number: give one to four numbers from 0 to 65535, separated "
             "by dots";
    }
  } else if (kFields[field].versionKey) {
    // The packer's strings are UTF-8 where they can be (Linux, Windows NT);
    // other text is read in the system's code page.
    std::u16string converted;
    // UTF-8 is tried first, as text in a code page seldom happens to be valid UTF-8, whereas UTF-8
    // bytes often convert in a code page to the wrong letters.
    if (tw::isValidUtf8(value.str())) {
      converted = tw::sys::utf16FromText(value);
    } else if (!tw::sys::fromAnsiCodePage(value, converted)) {
      return "\"" + value.str() + "\" is not valid text in the system's code page";
    }
    // A zero byte would end the text where Windows reads it, and other
    // control characters have no place in a property sheet.
    for (char16_t unit : converted) {
      // Covers the controls below the space, the delete character and the range up to 0x9F. A line
      // feed is reported as U+000A.
      if ((unit < 0x20 && unit != '\t') || (unit >= 0x7F && unit <= 0x9F)) {
        // Room for "U+", four digits and the closing zero; the units that get here are at most
        // 0x9F.
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(unit));
        return std::string("the text holds the control character ") + code +
               "; tab is the only control character allowed";
      }
    }
  }
  return "";
}

std::string stubWithResources(const tw::String& stub, const ResourceRequest& request) {
  tw::sys::File in;
  if (!in.openForReading(stub).ok()) inputError(stub + ": cannot open the file for reading");
  uint64_t size = 0;
  std::string bytes;
  // A stub is a program: far below the 4 GiB one read can take.
  if (!in.size(size).ok() || size > 0xFFFFFFFFu || !readAll(in, size, bytes)) {
    inputError(stub + ": the file cannot be read");
  }

  // The user's own files are checked before the stub is parsed, so a bad icon or manifest is
  // reported first.
  std::vector<IconImage> icon;
  if (const auto& path = request.values[kIconField]) {
    try {
      icon = parseIconFile(readInput(*path, "an icon"));
    } catch (const FormatError& fault) {
      // The format error knows only what is wrong with the bytes; the path is added here so the
      // user can tell which input is meant.
      inputError(*path + ": " + tw::String(fault.reason()));
    }
  }
  std::string manifest;
  if (const auto& path = request.values[kAppManifestField]) {
    manifest = readInput(*path, "a manifest");
    const std::string fault = applicationManifestFault(manifest);
    if (!fault.empty()) inputError(*path + ": " + tw::String(fault));
  }
  std::string version;
  if (request.wantsVersion()) {
    try {
      version = versionResource(versionOf(request));
    } catch (const FormatError& fault) {
      inputError("version information: " + tw::String(fault.reason()));
    }
  }

  // Optional so that the image can be built inside the try block and still be used after it. The
  // bytes are moved into it and must not be read from here on.
  std::optional<PeImage> image;
  try {
    image.emplace(std::move(bytes));
  } catch (const FormatError& fault) {
    inputError(stub + ": " + tw::String(fault.reason()) +
               "; an icon, version information or an application manifest needs the Windows "
               "launcher stub");
  }
  ResourceTree tree;
  try {
    tree = readResourceTree(*image);
  } catch (const FormatError& fault) {
    inputError(stub + ": the resource section is damaged: " + tw::String(fault.reason()));
  }
  std::string result;
  try {
    // Only the parts asked for are touched; the stub's other resources stay in the tree and are
    // written again with it.
    if (!icon.empty()) setIcon(tree, icon);
    if (!version.empty()) setVersion(tree, version);
    if (request.values[kAppManifestField]) setManifest(tree, manifest);
    // Resource entries hold addresses relative to the loaded image, so the tree can be turned into
    // bytes only once the image has settled where the section goes; the callback receives that
    // address.
    result = image->withResources([&tree](uint32_t rva) { return writeResourceTree(tree, rva); });
  } catch (const FormatError& fault) {
    inputError(stub + ": " + tw::String(fault.reason()));
  }

  // The new image must read back as the tree that was written, with every
  // byte outside the resources as the stub has it.
  bool same = false;
  // An image that cannot even be parsed leaves same false and so ends in the same message as one
  // that differs.
  try {
    const PeImage written(result);
    same = readResourceTree(written) == tree && image->changeOutsideResources(written).empty();
  } catch (const FormatError&) {
  }
  if (!same) inputError(stub + ": the new program image does not read back as written");
  return result;
}

// Always gives the icon line first, then one or more version lines, then the manifest line. A
// damaged icon group or version resource throws here instead of being skipped as in picturesOf.
std::vector<std::string> describeResources(const PeImage& image) {
  const ResourceTree tree = readResourceTree(image);
  std::vector<std::string> lines = {iconLine(tree)};
  for (const std::string& line : versionLines(tree)) lines.push_back(line);
  lines.push_back(manifestLine(tree));
  return lines;
}

}  // namespace twpack
