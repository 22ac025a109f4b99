/*
 * Finds a jar's main class by walking the zip structures from the back: the end record gives the
 * directory, a directory entry gives the manifest's local header, and that gives the data,
 * unpacked if need be. The text then goes to manifestMainClass, which also works on its own.
 * Offsets are kept in 64 bits so that sums of the 32-bit fields do not wrap.
 */
#include "jar_file.h"

#include <cstdint>

#include "image/byte_io.h"
#include "inflate.h"

namespace twpack {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kEndSize = 22;
// Bounds the declared unpacked size of a deflated manifest before inflate runs.
constexpr size_t kManifestLimit = 1 << 20;

// Folds ASCII letters only; other bytes must match exactly.
bool equalIgnoringCase(const std::string& left, const std::string& right) {
  if (left.size() != right.size()) return false;
  for (size_t i = 0; i < left.size(); ++i) {
    char a = left[i];
    char b = right[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The end-of-central-directory record, searched backwards past a comment
// of up to 64 KiB.
uint64_t findEndRecord(const std::string& jar) {
  if (jar.size() < kEndSize) throw FormatError("it is no jar (zip) archive");
  const uint64_t lowest = jar.size() > kEndSize + 0xFFFF ? jar.size() - kEndSize - 0xFFFF : 0;
  // The test happens before the decrement, so the body sees size - 22 down to lowest inclusive,
  // even when lowest is 0 and the type is unsigned.
  for (uint64_t at = jar.size() - kEndSize + 1; at-- > lowest;) {
    if (get32(jar, at) == kEndSignature) return at;
  }
  throw FormatError("it is no jar (zip) archive");
}

std::string entryBytes(const std::string& jar, uint64_t central) {
  const uint16_t method = get16(jar, central + 10);
  const uint32_t compressedSize = get32(jar, central + 20);
  const uint32_t size = get32(jar, central + 24);
  const uint64_t local = get32(jar, central + 42);
  if (get32(jar, local) != kLocalSignature) throw FormatError("its manifest entry is damaged");
  // The name and extra lengths come from the local header, whose extra field may differ from the
  // directory's. The sizes come from the directory, since a local header may leave them zero.
  const uint64_t data = local + 30 + get16(jar, local + 26) + get16(jar, local + 28);
  if (!fits(jar, data, compressedSize)) throw FormatError("its manifest entry is damaged");
  const std::string stored = jar.substr(data, compressedSize);
  if (method == 0) return stored;
  if (method != 8) throw FormatError("its manifest is compressed with an unknown method");
  if (size > kManifestLimit) throw FormatError("its manifest is too large");
  // The declared size is the limit, so a stream that unpacks to more throws.
  return inflate(stored, size);
}

}  // namespace

std::string manifestMainClass(const std::string& manifest) {
  std::string logical;  // one header line with its continuations
  std::string found;
  // Judges one joined header and resets logical. A later Main-Class in the section replaces an
  // earlier one.
  auto take = [&] {
    const size_t colon = logical.find(':');
    if (colon != std::string::npos && equalIgnoringCase(logical.substr(0, colon), "Main-Class")) {
      size_t start = colon + 1;
      while (start < logical.size() && logical[start] == ' ') ++start;
      found = logical.substr(start);
    }
    logical.clear();
  };
  size_t position = 0;
  while (position < manifest.size()) {
    size_t end = manifest.find_first_of("\r\n", position);
    if (end == std::string::npos) end = manifest.size();
    const std::string line = manifest.substr(position, end - position);
    position = end;
    if (position < manifest.size() && manifest[position] == '\r') ++position;
    if (position < manifest.size() && manifest[position] == '\n') ++position;
    if (line.empty()) break;  // the end of the main section
    if (line[0] == ' ') {
      logical += line.substr(1);
      continue;
    }
    // A header is complete only when a line without a leading blank follows, hence the delay and
    // the last take() after the loop.
    take();
    logical = line;
  }
  take();
  return found;
}

std::string jarMainClass(const std::string& jar) {
  const uint64_t end = findEndRecord(jar);
  const uint16_t count = get16(jar, end + 10);
  uint64_t at = get32(jar, end + 16);
  for (uint16_t i = 0; i < count; ++i) {
    if (get32(jar, at) != kCentralSignature) throw FormatError("its central directory is damaged");
    const uint16_t nameLength = get16(jar, at + 28);
    if (!fits(jar, at + 46, nameLength)) throw FormatError("its central directory is damaged");
    const std::string name = jar.substr(at + 46, nameLength);
    if (equalIgnoringCase(name, "META-INF/MANIFEST.MF")) {
      return manifestMainClass(entryBytes(jar, at));
    }
    // Steps over the fixed 46 bytes, name, extra field and comment: 66 for the manifest's
    // 20-character name alone. The signature test then checks the landing place.
    at += 46 + nameLength + get16(jar, at + 30) + get16(jar, at + 32);
  }
  return "";
}

}  // namespace twpack
