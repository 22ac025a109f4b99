#include "image/frame_info.h"

#include <algorithm>
#include <map>
#include <vector>

#include "image/byte_io.h"

namespace twpack {

namespace {

constexpr uint8_t kOmit = 0xFF;
constexpr uint8_t kSelfRelative = 0x10;
constexpr uint8_t kIndirect = 0x80;

// Fields of the image headers this file changes.
constexpr uint32_t kSymbolTableField = 8;      // from the COFF header
constexpr uint32_t kInitializedDataField = 8;  // from the optional header
constexpr uint32_t kChecksumField = 64;
constexpr uint32_t kSectionHeaderSize = 40;

uint32_t uleb(const std::string& bytes, uint64_t& at) {
  uint32_t value = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t byte = get8(bytes, at++);
    if (shift < 32) value |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
    if (shift > 63) throw FormatError("a number in the frame information does not end");
  }
}

// Pointers of four bytes, absolute or relative to their own field, perhaps
// to a pointer that holds the address.
void checkEncoding(uint8_t encoding) {
  const uint8_t format = encoding & 0x0F;
  const uint8_t application = encoding & 0x70 & ~kIndirect;
  if ((format != 0x00 && format != 0x03 && format != 0x0B) ||
      (application != 0 && application != kSelfRelative)) {
    throw FormatError("the frame information uses a pointer encoding that cannot move (" +
                      std::to_string(encoding) + ")");
  }
}

// A pointer field: where it lies in its entry and how it is encoded.
struct Pointer {
  uint32_t at = 0;  // from the entry's start; 0 for none
  uint8_t encoding = kOmit;
};

struct Entry {
  uint32_t offset = 0;  // in the frames
  uint32_t size = 0;    // with its length field
  bool common = false;
  bool end = false;           // a zero length
  uint32_t commonOffset = 0;  // a frame entry's common entry
  std::vector<Pointer> pointers;
};

// What a common entry gives its frame entries.
struct Common {
  uint8_t codeEncoding = 0;
  uint8_t tableEncoding = kOmit;
  bool augmented = false;
};

// The address a pointer field means, for comparing entries at any place;
// for a pointer to a pointer, the address that one holds where the image
// has it (the copies of a personality routine's address that each object
// keeps hold the same one).
uint32_t target(const std::string& frames, uint32_t rva, uint32_t field, uint8_t encoding,
                const PeImage* image) {
  const uint32_t value = get32(frames, field);
  const uint32_t address = (encoding & 0x70) == kSelfRelative ? rva + field + value : value;
  if ((encoding & kIndirect) == 0 || image == nullptr) return address;
  const Section* section = image->sectionAt(address);
  if (section == nullptr || address - section->virtualAddress + 4 > section->rawSize) {
    return address;
  }
  return get32(image->read(address, 4), 0);
}

std::vector<Entry> readEntries(const std::string& frames) {
  std::vector<Entry> entries;
  std::map<uint32_t, Common> commons;
  uint64_t offset = 0;
  while (offset + 4 <= frames.size()) {
    const uint32_t length = get32(frames, offset);
    if (length == 0) {
      // Zeros to the end are the padding after the tables.
      if (frames.find_first_not_of('\0', static_cast<size_t>(offset)) == std::string::npos) break;
      Entry end;
      end.offset = static_cast<uint32_t>(offset);
      end.size = 4;
      end.end = true;
      entries.push_back(end);
      offset += 4;
      continue;
    }
    if (length == 0xFFFFFFFFu || length < 4 || !fits(frames, offset + 4, length)) {
      throw FormatError("an entry of the frame information has a bad length");
    }
    Entry entry;
    entry.offset = static_cast<uint32_t>(offset);
    entry.size = length + 4;
    const uint32_t id = get32(frames, offset + 4);
    // Reads stay within the entry; offsets below are from its start.
    const std::string body = frames.substr(static_cast<size_t>(offset), entry.size);
    if (id == 0) {
      entry.common = true;
      Common common;
      uint64_t at = 8;
      const uint8_t version = get8(body, at++);
      if (version != 1 && version != 3) {
        throw FormatError("a common entry of the frame information has version " +
                          std::to_string(version));
      }
      const size_t end = body.find('\0', static_cast<size_t>(at));
      if (end == std::string::npos) throw FormatError("a common entry's augmentation does not end");
      const std::string augmentation = body.substr(static_cast<size_t>(at), end - at);
      at = end + 1;
      uleb(body, at);  // code alignment
      uleb(body, at);  // data alignment (signed, same length)
      if (version == 1) {
        ++at;
      } else {
        uleb(body, at);
      }
      if (!augmentation.empty() && augmentation[0] != 'z') {
        throw FormatError("a common entry has the augmentation \"" + augmentation + "\"");
      }
      common.augmented = !augmentation.empty();
      if (common.augmented) uleb(body, at);
      for (size_t i = 1; i < augmentation.size(); ++i) {
        const char c = augmentation[i];
        if (c == 'R') {
          common.codeEncoding = get8(body, at++);
          checkEncoding(common.codeEncoding);
        } else if (c == 'L') {
          common.tableEncoding = get8(body, at++);
          if (common.tableEncoding != kOmit) checkEncoding(common.tableEncoding);
        } else if (c == 'P') {
          const uint8_t encoding = get8(body, at++);
          checkEncoding(encoding);
          get32(body, at);
          entry.pointers.push_back({static_cast<uint32_t>(at), encoding});
          at += 4;
        } else if (c != 'S') {
          throw FormatError("a common entry has the augmentation \"" + augmentation + "\"");
        }
      }
      commons[entry.offset] = common;
    } else {
      const uint64_t field = offset + 4;
      if (id > field || commons.count(static_cast<uint32_t>(field - id)) == 0) {
        throw FormatError("a frame entry points at no earlier common entry");
      }
      entry.commonOffset = static_cast<uint32_t>(field - id);
      const Common& common = commons[entry.commonOffset];
      get32(body, 12);  // the code's length
      entry.pointers.push_back({8, common.codeEncoding});
      if (common.augmented) {
        uint64_t at = 16;
        const uint32_t dataLength = uleb(body, at);
        if (common.tableEncoding != kOmit && dataLength >= 4) {
          get32(body, at);
          entry.pointers.push_back({static_cast<uint32_t>(at), common.tableEncoding});
        }
      }
    }
    entries.push_back(entry);
    offset += entry.size;
  }
  return entries;
}

// An entry as it means at rva: its bytes with each pointer replaced by the
// address it means, and a frame entry's common entry by that one's meaning.
std::string meaning(const std::string& frames, uint32_t rva, const Entry& entry,
                    const PeImage* image) {
  std::string text = frames.substr(entry.offset, entry.size);
  for (const Pointer& pointer : entry.pointers) {
    put32(text, pointer.at,
          target(frames, rva, entry.offset + pointer.at, pointer.encoding, image));
  }
  if (!entry.common) put32(text, 4, 0);
  return text;
}

// Every frame entry's meaning with its common entry's, in order.
std::vector<std::string> frameMeanings(const std::string& frames, uint32_t rva,
                                       const PeImage* image) {
  const std::vector<Entry> entries = readEntries(frames);
  std::map<uint32_t, std::string> commons;
  std::vector<std::string> result;
  for (const Entry& entry : entries) {
    if (entry.end) {
      result.push_back("end");
    } else if (entry.common) {
      commons[entry.offset] = meaning(frames, rva, entry, image);
    } else {
      result.push_back(commons[entry.commonOffset] + meaning(frames, rva, entry, image));
    }
  }
  return result;
}

}  // namespace

std::string mergedFrameInfo(const std::string& frames, uint32_t rva, const PeImage* image) {
  const std::vector<Entry> entries = readEntries(frames);
  std::map<std::string, uint32_t> firstByMeaning;  // a common entry's new offset
  std::map<uint32_t, uint32_t> newCommon;          // by old offset
  std::string merged;
  for (const Entry& entry : entries) {
    const auto newOffset = static_cast<uint32_t>(merged.size());
    if (entry.end) {
      merged.append(4, '\0');
      firstByMeaning.clear();
      continue;
    }
    if (entry.common) {
      const auto [first, added] =
          firstByMeaning.emplace(meaning(frames, rva, entry, image), newOffset);
      newCommon[entry.offset] = first->second;
      if (!added) continue;
    }
    std::string text = frames.substr(entry.offset, entry.size);
    // Self-relative pointers keep their targets from the new place.
    for (const Pointer& pointer : entry.pointers) {
      if ((pointer.encoding & 0x70) != kSelfRelative) continue;
      put32(text, pointer.at, get32(text, pointer.at) + entry.offset - newOffset);
    }
    if (!entry.common) put32(text, 4, newOffset + 4 - newCommon[entry.commonOffset]);
    merged += text;
  }
  if (frameMeanings(merged, rva, image) != frameMeanings(frames, rva, image)) {
    throw FormatError("the merged frame information does not mean the same");
  }
  return merged;
}

std::string withMergedFrameInfo(const PeImage& image) {
  const std::vector<Section>& sections = image.sections();
  const std::string& bytes = image.bytes();
  size_t index = sections.size();
  for (size_t i = 0; i < sections.size(); ++i) {
    // A stripped image keeps the first eight bytes of the name.
    if (sections[i].name == ".eh_frame" || sections[i].name == ".eh_fram") index = i;
  }
  if (index == sections.size() || image.directory(kCertificateDirectory).size != 0) return bytes;
  const Section& frames = sections[index];
  const uint32_t fileAlignment = get32(bytes, get32(bytes, 0x3C) + 24 + 36);
  const std::string data =
      bytes.substr(frames.rawOffset, std::min(frames.rawSize, frames.extent()));

  // Base relocations inside the tables would patch bytes that move.
  const DataDirectory relocations = image.directory(kRelocationDirectory);
  if (relocations.size != 0) {
    const std::string blocks = image.read(relocations.rva, relocations.size);
    for (uint64_t at = 0; at + 8 <= blocks.size();) {
      const uint32_t page = get32(blocks, at);
      const uint32_t size = get32(blocks, at + 4);
      if (size < 8) break;
      for (uint64_t entry = at + 8; entry + 2 <= at + size && entry + 2 <= blocks.size();
           entry += 2) {
        const uint16_t value = get16(blocks, entry);
        if ((value >> 12) != 0 && frames.holds(page + (value & 0x0FFF))) return bytes;
      }
      at += size;
    }
  }

  const std::string merged = mergedFrameInfo(data, frames.virtualAddress, &image);
  // At least a zero length after the last entry ends the unwinder's walk.
  const auto rawSize = static_cast<uint32_t>(alignUp(merged.size() + 4, fileAlignment));
  if (rawSize >= frames.rawSize) return bytes;
  const uint32_t saved = frames.rawSize - rawSize;
  for (const Section& section : sections) {
    if (section.rawSize != 0 && section.rawOffset > frames.rawOffset &&
        section.rawOffset < frames.rawOffset + frames.rawSize) {
      return bytes;
    }
  }

  std::string result = bytes.substr(0, frames.rawOffset);
  result += merged;
  result.resize(frames.rawOffset + rawSize, '\0');
  result += bytes.substr(frames.rawOffset + frames.rawSize);

  const uint32_t peHeader = get32(bytes, 0x3C);
  const uint32_t optionalHeader = peHeader + 24;
  const uint32_t sectionTable = optionalHeader + get16(bytes, peHeader + 20);
  for (size_t i = 0; i < sections.size(); ++i) {
    const uint64_t header = sectionTable + uint64_t{kSectionHeaderSize} * i;
    if (i == index) {
      put32(result, header + 16, rawSize);
    } else if (sections[i].rawSize != 0 && sections[i].rawOffset > frames.rawOffset) {
      put32(result, header + 20, sections[i].rawOffset - saved);
    }
  }
  const uint32_t symbols = get32(bytes, peHeader + 4 + kSymbolTableField);
  if (symbols > frames.rawOffset) put32(result, peHeader + 4 + kSymbolTableField, symbols - saved);
  const uint32_t initializedData = get32(bytes, optionalHeader + kInitializedDataField);
  if (initializedData >= saved) {
    put32(result, optionalHeader + kInitializedDataField, initializedData - saved);
  }
  if (image.checksum() != 0) {
    put32(result, optionalHeader + kChecksumField,
          imageChecksum(result, optionalHeader + kChecksumField));
  }
  return result;
}

}  // namespace twpack
