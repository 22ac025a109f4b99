/*
 * Builds and reads the binary tree of length-prefixed nodes that makes up a version resource, and
 * turns dotted version numbers into text and back. versionResource works from the inside out: each
 * string becomes a finished node that its parent takes as bytes, up to the root, whose value is
 * the fixed block. parseVersionResource goes the other way, letting parseNode recurse over the
 * bytes into ParsedNode objects and then picking out the parts it knows by key. Both directions
 * have to agree on padding and on the unit of a value's length. Texts that do not fit and damaged
 * input end in a FormatError.
 */
#include "version_info.h"

#include <algorithm>

#include "byte_io.h"

namespace twpack {

namespace {

const uint32_t kFixedInfoSignature = 0xFEEF04BD;
const uint32_t kFixedInfoVersion = 0x00010000;
const uint32_t kFixedInfoSize = 52;
const uint32_t kFileFlagsMask = 0x3F;
const uint32_t kWindowsNt32 = 0x00040004;  // VOS_NT_WINDOWS32
const uint32_t kApplication = 1;           // VFT_APP
const uint16_t kBinaryNode = 0;
const uint16_t kTextNode = 1;
const uint32_t kNodeHeaderSize = 6;  // length, value length, type
const uint32_t kMaxNodeLength = 0xFFFF;
// Root, StringFileInfo, string table, string.
const int kMaxDepth = 4;

// One node of the resource: its length, the length of its value, its type,
// its key, then the value and the children, each on a 32-bit boundary. Nodes
// begin on such a boundary themselves, so alignment within a node is
// alignment within the resource.
std::string node(const std::u16string& key, uint16_t type, uint16_t valueLength,
                 const std::string& value, const std::vector<std::string>& children) {
  // The header stays zero until the end, because the length is known only once the value and all
  // children are in place.
  std::string out(kNodeHeaderSize, '\0');
  for (char16_t unit : key) append16(out, unit);
  append16(out, 0);
  // Padding goes in front of a value or child and not behind the last one, so a node's length ends
  // with its content. For u"VS_VERSION_INFO" the header and key take 6 + 32 = 38 bytes, and the
  // value starts at 40.
  padTo(out, 4);
  out += value;
  for (const std::string& child : children) {
    padTo(out, 4);
    out += child;
  }
  // Has to come before the cast below, which would otherwise wrap the length silently. As parents
  // contain their children's bytes, the check also bounds every enclosing node.
  if (out.size() > kMaxNodeLength) {
    throw FormatError("the version information takes " + std::to_string(out.size()) +
                      " bytes, more than the 65535 a version resource can hold; shorten its texts");
  }
  // valueLength is stored as the caller gives it: 16-bit units with the terminator for texts,
  // bytes for binary values.
  put16(out, 0, static_cast<uint16_t>(out.size()));
  put16(out, 2, valueLength);
  put16(out, 4, type);
  return out;
}

std::string textValue(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) append16(out, unit);
  append16(out, 0);
  return out;
}

// Writes 13 fields of 4 bytes, which must add up to kFixedInfoSize. The two versions land at
// offsets 8 and 16, where parseVersionResource looks for them.
std::string fixedInfo(const VersionInfo& info) {
  std::string out;
  auto appendNumber = [&out](const VersionNumber& number) {
    append32(out, static_cast<uint32_t>(number.parts[0]) << 16 | number.parts[1]);
    append32(out, static_cast<uint32_t>(number.parts[2]) << 16 | number.parts[3]);
  };
  append32(out, kFixedInfoSignature);
  append32(out, kFixedInfoVersion);
  appendNumber(info.fileVersion);
  appendNumber(info.productVersion);
  append32(out, kFileFlagsMask);
  append32(out, 0);  // flags
  append32(out, kWindowsNt32);
  append32(out, kApplication);
  append32(out, 0);  // subtype
  append32(out, 0);  // date, most significant half
  append32(out, 0);  // date, least significant half
  return out;
}

struct ParsedNode {
  std::u16string key;
  uint16_t type = 0;
  std::string value;
  std::vector<ParsedNode> children;
};

// Stops at the first zero unit, so padding or other bytes after the terminator are dropped; an odd
// last byte is ignored.
std::u16string textOf(const std::string& value) {
  std::u16string text;
  for (uint64_t at = 0; at + 2 <= value.size(); at += 2) {
    const char16_t unit = get16(value, at);
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

// Reads the node at offset, which must end by end. Text values are taken
// to the node's end and cut at their terminator, which reads both the
// writers that count a text's length in characters and those that count
// bytes.
ParsedNode parseNode(const std::string& data, uint64_t offset, uint64_t end, int depth) {
  // The root is read at depth 1 and a string at depth 4. The limit bounds the recursion whatever
  // the input claims.
  if (depth > kMaxDepth) throw FormatError("the version information nests too deeply");
  if (offset + kNodeHeaderSize > end) throw FormatError("the version information is cut short");
  const uint16_t length = get16(data, offset);
  const uint16_t valueLength = get16(data, offset + 2);
  ParsedNode parsed;
  parsed.type = get16(data, offset + 4);
  // A length below the header size is refused here because the parent's loop advances by this
  // length and would stand still on a zero.
  if (length < kNodeHeaderSize || offset + length > end) {
    throw FormatError("a length in the version information is wrong");
  }
  const uint64_t nodeEnd = offset + length;
  uint64_t at = offset + kNodeHeaderSize;
  for (; at + 2 <= nodeEnd; at += 2) {
    const char16_t unit = get16(data, at);
    if (unit == 0) break;
    parsed.key += unit;
  }
  // Steps over the terminator. If the key ran to the node's end without one, at now lies beyond
  // nodeEnd.
  at = alignUp(at + 2, 4);
  uint64_t valueBytes = valueLength;
  // The min keeps the unsigned subtraction from wrapping when at is past the end. A text node with
  // a value length of 0, such as StringFileInfo, has no value, and its children follow directly.
  if (parsed.type == kTextNode) valueBytes = valueLength == 0 ? 0 : nodeEnd - std::min(at, nodeEnd);
  if (valueBytes > 0 && at + valueBytes > nodeEnd) {
    throw FormatError("a value in the version information is cut short");
  }
  if (valueBytes > 0)
    parsed.value = data.substr(static_cast<size_t>(at), static_cast<size_t>(valueBytes));
  at = alignUp(at + valueBytes, 4);
  // Fewer than 6 bytes left over cannot hold a header and are ignored. A text value has already
  // moved at to the node's end, so no children are read after it.
  while (at + kNodeHeaderSize <= nodeEnd) {
    parsed.children.push_back(parseNode(data, at, nodeEnd, depth + 1));
    // The child's length is read again from the data; parseNode has already checked it.
    at = alignUp(at + get16(data, at), 4);
  }
  return parsed;
}

// Reads 8 bytes at at, so the caller must have checked the size of the block.
VersionNumber numberOf(const std::string& fixed, uint64_t at) {
  const uint32_t high = get32(fixed, at);
  const uint32_t low = get32(fixed, at + 4);
  VersionNumber number;
  number.parts[0] = static_cast<uint16_t>(high >> 16);
  number.parts[1] = static_cast<uint16_t>(high & 0xFFFF);
  number.parts[2] = static_cast<uint16_t>(low >> 16);
  number.parts[3] = static_cast<uint16_t>(low & 0xFFFF);
  return number;
}

}  // namespace

std::string VersionNumber::text() const {
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
         std::to_string(parts[2]) + "." + std::to_string(parts[3]);
}

bool parseVersionNumber(const std::string& text, VersionNumber& number) {
  VersionNumber read;
  size_t part = 0;
  size_t at = 0;
  while (true) {
    const size_t start = at;
    uint32_t value = 0;
    // Six digits at most keep value within 32 bits. In "0000001" the seventh digit is left
    // standing where a dot is expected, so the text is refused.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6) {
      value = value * 10 + static_cast<uint32_t>(text[at] - '0');
      ++at;
    }
    // An empty number, as after the dot in "1.", fails here. The test of part also stops a fifth
    // number before it is written past the array.
    if (at == start || value > 0xFFFF || part == 4) return false;
    read.parts[part++] = static_cast<uint16_t>(value);
    if (at == text.size()) break;
    if (text[at] != '.') return false;
    ++at;
  }
  // Assigned only on success, so a refused text leaves the caller's number as it was.
  number = read;
  return true;
}

std::string versionResource(const VersionInfo& info) {
  std::vector<std::string> strings;
  for (const VersionString& entry : info.strings) {
    const size_t units = entry.value.size() + 1;
    // Keeps the cast of units from wrapping. Texts that pass can still be too large in bytes,
    // which node catches.
    if (units > kMaxNodeLength) throw FormatError("a version text is too long");
    strings.push_back(
        node(entry.key, kTextNode, static_cast<uint16_t>(units), textValue(entry.value), {}));
  }
  std::string translations;
  for (uint32_t translation : info.translations) append32(translations, translation);
  const std::string table = node(info.tableKey, kTextNode, 0, "", strings);
  const std::string stringInfo = node(u"StringFileInfo", kTextNode, 0, "", {table});
  // The size is in bytes here. A list long enough to wrap the cast also pushes the node over its
  // limit, so node throws.
  const std::string translation = node(
      u"Translation", kBinaryNode, static_cast<uint16_t>(translations.size()), translations, {});
  const std::string varInfo = node(u"VarFileInfo", kTextNode, 0, "", {translation});
  return node(u"VS_VERSION_INFO", kBinaryNode, kFixedInfoSize, fixedInfo(info),
              {stringInfo, varInfo});
}

VersionInfo parseVersionResource(const std::string& data) {
  const ParsedNode root = parseNode(data, 0, data.size(), 1);
  if (root.key != u"VS_VERSION_INFO") throw FormatError("not a version resource");
  VersionInfo info;
  // A new VersionInfo starts with the US English key and translation; without clearing, a resource
  // that lacks them would seem to have them.
  info.strings.clear();
  info.translations.clear();
  info.tableKey.clear();
  if (root.value.size() >= kFixedInfoSize && get32(root.value, 0) == kFixedInfoSignature) {
    info.fileVersion = numberOf(root.value, 8);
    info.productVersion = numberOf(root.value, 16);
  }
  for (const ParsedNode& child : root.children) {
    // A non-empty tableKey marks that a table has been taken, so later ones do not add to its
    // strings.
    if (child.key == u"StringFileInfo" && !child.children.empty() && info.tableKey.empty()) {
      const ParsedNode& table = child.children.front();
      info.tableKey = table.key;
      for (const ParsedNode& entry : table.children) {
        info.strings.push_back({entry.key, textOf(entry.value)});
      }
    } else if (child.key == u"VarFileInfo") {
      for (const ParsedNode& var : child.children) {
        if (var.key != u"Translation") continue;
        for (uint64_t at = 0; at + 4 <= var.value.size(); at += 4) {
          info.translations.push_back(get32(var.value, at));
        }
      }
    }
  }
  return info;
}

}  // namespace twpack
