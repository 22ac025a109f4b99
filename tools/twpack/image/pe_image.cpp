/*
 * Reads a 32-bit Windows program image and produces new file bytes in which the resources are
 * replaced. The constructor checks the headers and the section table and fills the fields the
 * other methods rely on. withResources then checks the file's layout and chooses between rewriting
 * the resource section where it stands and appending a new one; both ways end in finishHeaders.
 * The caller's build function receives the address the resources will have and returns their
 * bytes. The rewriting methods are const and return a new string, so changeOutsideResources can
 * afterwards compare the old image with the result.
 */
#include "pe_image.h"

#include <algorithm>

#include "byte_io.h"
#include "payload/file_layout.h"

namespace twpack {

namespace {

// Offsets of the fields the packer reads or writes.
const uint32_t kPeOffsetField = 0x3C;  // in the MS-DOS header
const uint32_t kFileHeaderSize = 20;
const uint32_t kSectionCountField = 2;  // in the file header
const uint32_t kOptionalHeaderSizeField = 16;
const uint16_t kPe32Magic = 0x10B;
const uint16_t kPe32PlusMagic = 0x20B;
const uint32_t kInitializedDataField = 8;  // in the optional header
const uint32_t kEntryPointField = 16;
const uint32_t kSectionAlignmentField = 32;
const uint32_t kFileAlignmentField = 36;
const uint32_t kImageSizeField = 56;
const uint32_t kHeadersSizeField = 60;
const uint32_t kChecksumField = 64;
const uint32_t kSubsystemField = 68;
const uint32_t kDirectoryCountField = 92;
const uint32_t kDirectoriesOffset = 96;
const uint32_t kDirectorySize = 8;
const uint32_t kMaxDirectories = 16;
const uint32_t kSectionHeaderSize = 40;
// Initialized data, readable: what a linker gives a resource section.
const uint32_t kResourceSectionCharacteristics = 0x40000040;
// Relocations of type 0 only pad a block; every other type patches at most
// four bytes at its target on a 32-bit image.
const uint16_t kPaddingRelocation = 0;
const uint32_t kRelocationWidth = 4;

// A name that fills all eight bytes has no terminator; find then returns npos and substr keeps the
// whole field.
std::string sectionName(const std::string& bytes, uint64_t offset) {
  std::string name = bytes.substr(static_cast<size_t>(offset), 8);
  return name.substr(0, name.find('\0'));
}

// Compares the last four bytes with the identification, most significant byte first.
bool endsWithPayloadTrailer(const std::string& bytes) {
  if (bytes.size() < 4) return false;
  const std::string last = bytes.substr(bytes.size() - 4);
  return static_cast<uint8_t>(last[0]) == (tw::kPayloadIdentification >> 24) &&
         static_cast<uint8_t>(last[1]) == ((tw::kPayloadIdentification >> 16) & 0xFF) &&
         static_cast<uint8_t>(last[2]) == ((tw::kPayloadIdentification >> 8) & 0xFF) &&
         static_cast<uint8_t>(last[3]) == (tw::kPayloadIdentification & 0xFF);
}

// Computed in 64 bits, so that an end beyond 4 GiB shows up in checkAddressRange instead of
// wrapping to a small address. Without sections it is 0.
uint64_t memoryEnd(const std::vector<Section>& sections) {
  uint64_t end = 0;
  for (const Section& section : sections) {
    end = std::max(end, uint64_t{section.virtualAddress} + section.extent());
  }
  return end;
}

// To be called before an address is narrowed to 32 bits, as the cast would drop the upper part
// silently.
void checkAddressRange(uint64_t end) {
  if (end > 0xFFFFFFFFu) throw FormatError("the image would grow beyond 4 GiB in memory");
}

}  // namespace

PeImage::PeImage(std::string bytes) : bytes_(std::move(bytes)) {
  // 64 bytes are just enough for the field read next, which occupies 0x3C to 0x3F.
  if (bytes_.size() < 64 || bytes_[0] != 'M' || bytes_[1] != 'Z') {
    throw FormatError("not a Windows program image (it does not begin with MZ)");
  }
  const uint32_t peOffset = get32(bytes_, kPeOffsetField);
  // The signature, the file header and the two bytes of the magic number: 4 + 20 + 2 = 26 bytes.
  // This lets the magic number be read below before the optional header's full size is checked.
  if (!fits(bytes_, peOffset, 4 + kFileHeaderSize + 2) ||
      bytes_.compare(peOffset, 4, std::string("PE\0\0", 4)) != 0) {
    throw FormatError("not a Windows program image (no PE signature)");
  }
  const uint32_t fileHeader = peOffset + 4;
  const uint16_t sectionCount = get16(bytes_, fileHeader + kSectionCountField);
  const uint16_t optionalSize = get16(bytes_, fileHeader + kOptionalHeaderSizeField);
  optionalHeaderOffset_ = fileHeader + kFileHeaderSize;
  const uint16_t magic = get16(bytes_, optionalHeaderOffset_);
  // Tested ahead of the general refusal so that a 64-bit program gets a message that says what it
  // is.
  if (magic == kPe32PlusMagic) {
    throw FormatError("a 64-bit (PE32+) image; only 32-bit (PE32) images are supported");
  }
  // At least 96 bytes of optional header guarantee the fixed fields read from here on, the last of
  // which, the directory count, ends at 92 + 4.
  if (magic != kPe32Magic || optionalSize < kDirectoriesOffset ||
      !fits(bytes_, optionalHeaderOffset_, optionalSize)) {
    throw FormatError("not a PE32 image (its optional header is missing or of another kind)");
  }
  // The count comes from the file and may be any number. Cut to 16 it also keeps the next product
  // small: 96 + 8 * 16 = 224 at most.
  directoryCount_ =
      std::min(get32(bytes_, optionalHeaderOffset_ + kDirectoryCountField), kMaxDirectories);
  if (kDirectoriesOffset + kDirectorySize * directoryCount_ > optionalSize) {
    throw FormatError("the data directories do not fit in the optional header");
  }
  sectionAlignment_ = get32(bytes_, optionalHeaderOffset_ + kSectionAlignmentField);
  fileAlignment_ = get32(bytes_, optionalHeaderOffset_ + kFileAlignmentField);
  if (!isPowerOfTwo(sectionAlignment_) || !isPowerOfTwo(fileAlignment_) ||
      fileAlignment_ > sectionAlignment_) {
    throw FormatError("the section or file alignment is not a power of two");
  }
  sizeOfHeaders_ = get32(bytes_, optionalHeaderOffset_ + kHeadersSizeField);
  entryPoint_ = get32(bytes_, optionalHeaderOffset_ + kEntryPointField);

  // The table follows the optional header at the size the file states, which may differ from the
  // usual 224 bytes.
  sectionTableOffset_ = optionalHeaderOffset_ + optionalSize;
  if (!fits(bytes_, sectionTableOffset_, uint64_t{kSectionHeaderSize} * sectionCount)) {
    throw FormatError("the section table reaches beyond the end of the file");
  }
  // Sections must come in ascending address order without overlap, though gaps are allowed. The
  // rewriting code depends on this when it takes the sections behind the resources in the table
  // for those behind them in memory.
  uint64_t previousEnd = 0;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const uint64_t header = sectionTableOffset_ + uint64_t{kSectionHeaderSize} * i;
    Section section;
    section.name = sectionName(bytes_, header);
    section.virtualSize = get32(bytes_, header + 8);
    section.virtualAddress = get32(bytes_, header + 12);
    section.rawSize = get32(bytes_, header + 16);
    section.rawOffset = get32(bytes_, header + 20);
    section.characteristics = get32(bytes_, header + 36);
    // A section without file data, such as one for zeroed variables, may carry any offset, so its
    // offset is not checked.
    if (section.rawSize != 0 && !fits(bytes_, section.rawOffset, section.rawSize)) {
      throw FormatError("the data of section " + section.name +
                        " reaches beyond the end of the file");
    }
    if (section.virtualAddress < previousEnd) {
      throw FormatError("the sections overlap or are not in address order");
    }
    previousEnd = uint64_t{section.virtualAddress} + section.extent();
    sections_.push_back(section);
  }
}

// An index outside the image's own count gives a default entry rather than an error, so callers
// can ask for a directory the image may lack.
DataDirectory PeImage::directory(int index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= directoryCount_) return {};
  const uint32_t at = optionalHeaderOffset_ + kDirectoriesOffset + kDirectorySize * index;
  return {get32(bytes_, at), get32(bytes_, at + 4)};
}

uint32_t PeImage::checksum() const { return get32(bytes_, optionalHeaderOffset_ + kChecksumField); }

uint16_t PeImage::subsystem() const {
  return get16(bytes_, optionalHeaderOffset_ + kSubsystemField);
}

// Null for an address in the headers or in a gap between sections. The pointer refers to this
// image's own list and must not outlive it.
const Section* PeImage::sectionAt(uint32_t rva) const {
  for (const Section& section : sections_) {
    if (section.holds(rva)) return &section;
  }
  return nullptr;
}

// Gives the rest of the section's file data from rva on. In a section at 0x2000 with 0x200 bytes
// in the file, 0x2010 yields 0x1F0 bytes, while 0x2200 throws even if the section is larger in
// memory.
std::string PeImage::bytesFrom(uint32_t rva) const {
  const Section* section = sectionAt(rva);
  if (!section || rva - section->virtualAddress >= section->rawSize) {
    throw FormatError("the address " + std::to_string(rva) + " lies in no section's file data");
  }
  const uint32_t skip = rva - section->virtualAddress;
  return bytes_.substr(section->rawOffset + skip, section->rawSize - skip);
}

std::string PeImage::read(uint32_t rva, uint32_t count) const {
  // A datum of no bytes may also lie at the very end of a section, where a
  // resource writer puts an empty last resource.
  const Section* section = sectionAt(rva);
  if (!section && count == 0) {
    for (const Section& candidate : sections_) {
      // The first comparison keeps the unsigned subtraction from wrapping for sections that begin
      // above rva.
      if (rva >= candidate.virtualAddress && rva - candidate.virtualAddress == candidate.extent()) {
        section = &candidate;
      }
    }
  }
  // Widened to 64 bits so that skip + count cannot wrap when count comes from a damaged table.
  const uint64_t skip = section ? rva - section->virtualAddress : 0;
  if (!section || skip + count > section->rawSize ||
      !fits(bytes_, section->rawOffset + skip, count)) {
    throw FormatError(std::to_string(count) + " bytes at address " + std::to_string(rva) +
                      " lie outside the sections' file data");
  }
  return bytes_.substr(static_cast<size_t>(section->rawOffset + skip), count);
}

// The end of the headers or of the last file data, whichever is later. It is held to the file's
// size because the header size field is taken from the file unchecked.
uint64_t PeImage::fileDataEnd() const {
  uint64_t end = sizeOfHeaders_;
  for (const Section& section : sections_) {
    if (section.rawSize != 0) end = std::max(end, uint64_t{section.rawOffset} + section.rawSize);
  }
  return std::min<uint64_t>(end, bytes_.size());
}

void PeImage::checkNothingAfterSections() const {
  const uint64_t end = fileDataEnd();
  // This case comes first because a payload would otherwise be reported as mere trailing bytes.
  // The size comparison keeps a last section whose own data happen to end in the same four bytes
  // from being taken for one.
  if (endsWithPayloadTrailer(bytes_) && bytes_.size() > end) {
    throw FormatError("the stub carries a payload already");
  }
  if (directory(kCertificateDirectory).size != 0) {
    throw FormatError(
        "the image is signed, and new resources would break the signature; "
        "use an unsigned stub");
  }
  if (bytes_.size() > end) {
    throw FormatError("the image carries " + std::to_string(bytes_.size() - end) +
                      " bytes after its last section (such as debug symbols), which new "
                      "resources would overwrite; use a stripped stub");
  }
}

// Whether every base relocation patches memory below rva, so that what
// lies from rva on may move.
bool PeImage::relocationsStayBelow(uint32_t rva) const {
  const DataDirectory relocations = directory(kRelocationDirectory);
  std::string table;
  // A table that cannot be read proves nothing about its targets, so the answer is no and the
  // sections stay where they are.
  try {
    table = read(relocations.rva, relocations.size);
  } catch (const FormatError&) {
    return false;
  }
  uint64_t at = 0;
  // A block is an eight-byte header, the page address and the block's size, followed by two-byte
  // entries: the type in the upper four bits, the offset within the page in the lower twelve.
  while (at + 8 <= table.size()) {
    const uint32_t page = get32(table, at);
    const uint32_t blockSize = get32(table, at + 4);
    // A size below 8 would not even cover the header, and a size of 0 would keep the loop at the
    // same block for good.
    if (blockSize < 8 || at + blockSize > table.size()) return false;
    for (uint64_t entry = at + 8; entry + 2 <= at + blockSize; entry += 2) {
      const uint16_t value = get16(table, entry);
      if (value >> 12 == kPaddingRelocation) continue;
      // The whole patched field has to lie below rva. With rva 0x6000, page 0x5000 and offset
      // 0xFFC it ends exactly at 0x6000 and is accepted; offset 0xFFD is not.
      if (uint64_t{page} + (value & 0xFFF) + kRelocationWidth > rva) return false;
    }
    at += blockSize;
  }
  return true;
}

// The relocation section may move: only its data directory names it, and
// none of its relocations patches the resources or itself.
bool PeImage::movableAfterResources(const Section& section, uint32_t resourcesRva) const {
  const DataDirectory relocations = directory(kRelocationDirectory);
  // The directory has to begin exactly at the section's start, since the rewrite replaces its
  // address with the section's new one. An entry point inside the section would be left pointing
  // at the old place.
  if (relocations.size == 0 || relocations.rva != section.virtualAddress ||
      relocations.size > section.rawSize || section.holds(entryPoint_)) {
    return false;
  }
  // The rewrite adjusts no directory but those of the resources and the relocations, so one more
  // that points into this section rules the move out.
  for (uint32_t i = 0; i < directoryCount_; ++i) {
    const DataDirectory other = directory(static_cast<int>(i));
    if (i != kRelocationDirectory && other.rva != 0 && section.holds(other.rva)) return false;
  }
  return relocationsStayBelow(resourcesRva);
}

// The rewrite copies each section's file data on its own, so no two may
// share bytes, nor a section the headers' bytes.
void PeImage::checkSectionsApart() const {
  // The table is in address order, which need not be the order in the file, so the sections are
  // sorted by file offset first.
  std::vector<const Section*> placed;
  for (const Section& section : sections_) {
    if (section.rawSize != 0) placed.push_back(&section);
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Section* a, const Section* b) { return a->rawOffset < b->rawOffset; });
  // The stated header size may be smaller than what the section table really takes up, so the
  // larger of the two counts.
  const uint64_t headersEnd = std::max<uint64_t>(
      sizeOfHeaders_, sectionTableOffset_ + uint64_t{kSectionHeaderSize} * sections_.size());
  if (!placed.empty() && placed.front()->rawOffset < headersEnd) {
    throw FormatError("the file data of section " + placed.front()->name + " overlaps the headers");
  }
  // After sorting, comparing neighbours is enough: when each section starts at or after the end of
  // the one before, no two can overlap.
  for (size_t i = 1; i < placed.size(); ++i) {
    if (placed[i]->rawOffset < uint64_t{placed[i - 1]->rawOffset} + placed[i - 1]->rawSize) {
      throw FormatError("the file data of sections " + placed[i - 1]->name + " and " +
                        placed[i]->name + " overlap");
    }
  }
}

// Rewrites in place when the resource directory points at the start of a section with file data
// and each section behind it may move. Otherwise a section is appended: the old resources then
// stay in the file as they are, and the directory points at the new ones.
std::string PeImage::withResources(const std::function<std::string(uint32_t)>& build) const {
  checkNothingAfterSections();
  checkSectionsApart();
  const DataDirectory resources = directory(kResourceDirectory);
  for (size_t i = 0; resources.rva != 0 && i < sections_.size(); ++i) {
    const Section& section = sections_[i];
    if (section.virtualAddress != resources.rva || section.rawSize == 0) continue;
    bool inPlace = true;
    for (size_t later = i + 1; later < sections_.size(); ++later) {
      inPlace = inPlace && movableAfterResources(sections_[later], resources.rva);
    }
    if (inPlace) return rewriteInPlace(i, build);
  }
  return appendSection(build);
}

std::string PeImage::rewriteInPlace(size_t resourceIndex,
                                    const std::function<std::string(uint32_t)>& build) const {
  // The copy receives the new places, while sections_ keeps the old ones, which are still needed
  // to find the data to copy.
  std::vector<Section> sections = sections_;
  Section& resources = sections[resourceIndex];
  const std::string tree = build(resources.virtualAddress);
  std::string image = bytes_.substr(0, resources.rawOffset);
  image += tree;
  padTo(image, fileAlignment_);
  const uint32_t oldRawSize = resources.rawSize;
  resources.virtualSize = static_cast<uint32_t>(tree.size());
  // Counts the padding too, whereas virtualSize is the tree's exact length.
  resources.rawSize = static_cast<uint32_t>(image.size() - resources.rawOffset);

  DataDirectory relocations = directory(kRelocationDirectory);
  // The first free section address behind the new tree: resources at 0x5000 with 0x1234 bytes end
  // at 0x6234, so with an alignment of 0x1000 the next section goes to 0x7000.
  uint64_t nextAddress =
      alignUp(uint64_t{resources.virtualAddress} + tree.size(), sectionAlignment_);
  for (size_t i = resourceIndex + 1; i < sections.size(); ++i) {
    Section& moved = sections[i];
    const Section& old = sections_[i];
    checkAddressRange(nextAddress + old.extent());
    // Compared with the old address, since the directory still names the place the section had in
    // the input.
    if (relocations.rva == old.virtualAddress) relocations.rva = static_cast<uint32_t>(nextAddress);
    moved.virtualAddress = static_cast<uint32_t>(nextAddress);
    moved.rawOffset = static_cast<uint32_t>(image.size());
    image += bytes_.substr(old.rawOffset, old.rawSize);
    padTo(image, fileAlignment_);
    nextAddress = alignUp(nextAddress + old.extent(), sectionAlignment_);
  }
  // The loop checks the sections it moves; this also covers a resource section with nothing behind
  // it.
  checkAddressRange(memoryEnd(sections));
  // Just the address is written, as the table's size does not change. A nonzero size also shows
  // that the image has this directory entry at all.
  if (relocations.size != 0) {
    put32(image, optionalHeaderOffset_ + kDirectoriesOffset + kDirectorySize * kRelocationDirectory,
          relocations.rva);
  }
  finishHeaders(image, sections, {resources.virtualAddress, resources.virtualSize},
                int64_t{resources.rawSize} - oldRawSize);
  return image;
}

std::string PeImage::appendSection(const std::function<std::string(uint32_t)>& build) const {
  // Without that entry in the optional header there is no place to record where the resources are.
  if (directoryCount_ <= kResourceDirectory) {
    throw FormatError("the image has no resource directory entry");
  }
  // The end of the table with one more header of 40 bytes, which must not reach into the first
  // section's data or beyond the stated header size.
  const uint64_t tableEnd =
      sectionTableOffset_ + uint64_t{kSectionHeaderSize} * (sections_.size() + 1);
  uint64_t firstData = sizeOfHeaders_;
  for (const Section& section : sections_) {
    if (section.rawSize != 0) firstData = std::min<uint64_t>(firstData, section.rawOffset);
  }
  // The slot must be free: linkers may keep other data, such as bound
  // imports, in the headers behind the section table.
  const uint64_t slot = tableEnd - kSectionHeaderSize;
  if (tableEnd > firstData || tableEnd > bytes_.size() || sections_.size() >= 0xFFFF ||
      std::any_of(bytes_.begin() + slot, bytes_.begin() + tableEnd,
                  [](char c) { return c != 0; })) {
    throw FormatError("the section table has no room for another section");
  }
  const uint64_t address = alignUp(memoryEnd(sections_), sectionAlignment_);
  checkAddressRange(address);
  const std::string tree = build(static_cast<uint32_t>(address));
  // The tree's size is known only after build has run, so the range is checked once more with it.
  checkAddressRange(address + tree.size());

  std::string image = bytes_;
  // Fills up the old last unit so that the new data begin at a multiple of the file alignment.
  padTo(image, fileAlignment_);
  Section added;
  added.name = ".rsrc";
  added.virtualSize = static_cast<uint32_t>(tree.size());
  added.virtualAddress = static_cast<uint32_t>(address);
  added.rawOffset = static_cast<uint32_t>(image.size());
  added.characteristics = kResourceSectionCharacteristics;
  image += tree;
  padTo(image, fileAlignment_);
  added.rawSize = static_cast<uint32_t>(image.size() - added.rawOffset);

  const uint64_t header = sectionTableOffset_ + uint64_t{kSectionHeaderSize} * sections_.size();
  // Clears the slot and sets the name and characteristics; the addresses and sizes of this header
  // are written by finishHeaders with those of the other sections.
  image.replace(static_cast<size_t>(header), kSectionHeaderSize, kSectionHeaderSize, '\0');
  image.replace(static_cast<size_t>(header), added.name.size(), added.name);
  put32(image, header + 36, added.characteristics);
  std::vector<Section> sections = sections_;
  sections.push_back(added);
  // The file header lies directly before the optional header, so its fields are reached by
  // stepping back its 20 bytes.
  put16(image, optionalHeaderOffset_ - kFileHeaderSize + kSectionCountField,
        static_cast<uint16_t>(sections.size()));
  finishHeaders(image, sections, {added.virtualAddress, added.virtualSize}, added.rawSize);
  return image;
}

// Returns an empty string when nothing but the resources and the fields that depend on them
// differs, otherwise a description of the first difference found. It first compares the bytes
// before the resources, then the sections by name, place and content.
std::string PeImage::changeOutsideResources(const PeImage& rewritten) const {
  const std::vector<Section>& now = rewritten.sections();
  const size_t count = sections_.size();
  if (rewritten.optionalHeaderOffset_ != optionalHeaderOffset_ ||
      rewritten.sectionTableOffset_ != sectionTableOffset_ ||
      (now.size() != count && now.size() != count + 1)) {
    return "the headers or the number of sections changed";
  }
  const uint32_t resourcesNow = rewritten.directory(kResourceDirectory).rva;
  // The section whose resources were rewritten in place, or count when a
  // section was appended; the old file stays whole before its data.
  size_t replaced = count;
  // An appended section leaves the whole old file in front of it, so by default all its bytes are
  // compared; a rewrite in place lowers this to the start of the resource data.
  uint64_t keptEnd = bytes_.size();
  if (now.size() == count) {
    for (size_t i = 0; i < count && replaced == count; ++i) {
      if (sections_[i].virtualAddress == directory(kResourceDirectory).rva &&
          now[i].virtualAddress == resourcesNow && sections_[i].rawSize != 0) {
        replaced = i;
      }
    }
    if (replaced == count) return "the resources are not where they were";
    keptEnd = sections_[replaced].rawOffset;
  } else if (now.back().virtualAddress != resourcesNow) {
    return "the appended section does not hold the resources";
  }

  // The fields the rewrite sets; every other byte before keptEnd stays.
  std::vector<bool> written(static_cast<size_t>(std::min<uint64_t>(keptEnd, bytes_.size())));
  // Marks a field as one that may differ; parts beyond the compared range are ignored.
  auto mark = [&written](uint64_t at, uint64_t size) {
    for (uint64_t i = at; i < at + size && i < written.size(); ++i) written[i] = true;
  };
  const uint32_t directories = optionalHeaderOffset_ + kDirectoriesOffset;
  mark(optionalHeaderOffset_ - kFileHeaderSize + kSectionCountField, 2);
  mark(optionalHeaderOffset_ + kInitializedDataField, 4);
  mark(optionalHeaderOffset_ + kImageSizeField, 4);
  mark(optionalHeaderOffset_ + kChecksumField, 4);
  mark(directories + kDirectorySize * kResourceDirectory, kDirectorySize);
  // Four bytes, not eight: the relocation table may move, but its size has to stay.
  if (replaced < count) mark(directories + kDirectorySize * kRelocationDirectory, 4);
  for (size_t i = 0; i < now.size(); ++i) {
    const uint64_t header = sectionTableOffset_ + uint64_t{kSectionHeaderSize} * i;
    if (i < count) {
      // The sizes, address and file offset at 8 to 23. The name before them and the
      // characteristics behind them remain under the byte comparison.
      mark(header + 8, 16);
    } else {
      mark(header, kSectionHeaderSize);
    }
  }
  const std::string& after = rewritten.bytes();
  // Has to precede the loop, which indexes both files up to keptEnd.
  if (after.size() < keptEnd) return "the image lost bytes before its resources";
  for (uint64_t at = 0; at < keptEnd; ++at) {
    if (at < written.size() && written[static_cast<size_t>(at)]) continue;
    if (bytes_[static_cast<size_t>(at)] != after[static_cast<size_t>(at)]) {
      return "the byte at file offset " + std::to_string(at) + " changed";
    }
  }

  const DataDirectory relocations = directory(kRelocationDirectory);
  // The header fields left out of the byte comparison are checked here by value, so that a section
  // other than the resources cannot change its size or contents unnoticed.
  for (size_t i = 0; i < count; ++i) {
    if (i == replaced) continue;
    const Section& old = sections_[i];
    const Section& moved = now[i];
    // After an append replaced equals count, so this holds for all the old sections and none of
    // them may move.
    const bool stays = i < replaced;
    if (moved.name != old.name || moved.virtualSize != old.virtualSize ||
        moved.rawSize != old.rawSize || moved.characteristics != old.characteristics ||
        (stays && (moved.virtualAddress != old.virtualAddress ||
                   (old.rawSize != 0 && moved.rawOffset != old.rawOffset)))) {
      return "the section header of " + old.name + " changed";
    }
    // Compares the contents at the old and the new offset, as a section behind the resources may
    // have moved in the file.
    if (old.rawSize != 0 &&
        (!fits(after, moved.rawOffset, moved.rawSize) ||
         after.compare(moved.rawOffset, moved.rawSize, bytes_, old.rawOffset, old.rawSize) != 0)) {
      return "the file data of section " + old.name + " changed";
    }
    if (!stays && relocations.size != 0 && relocations.rva == old.virtualAddress &&
        rewritten.directory(kRelocationDirectory).rva != moved.virtualAddress) {
      return "the relocation directory does not follow its section";
    }
  }
  // A different relocation address is accepted only if the table began a section behind the
  // resources; that it then names the section's new place was checked in the loop.
  if (replaced < count && rewritten.directory(kRelocationDirectory).rva != relocations.rva) {
    bool followed = false;
    for (size_t i = replaced + 1; i < count; ++i) {
      followed = followed || sections_[i].virtualAddress == relocations.rva;
    }
    if (!followed) return "the relocation directory changed";
  }
  return "";
}

// Writes the section table's addresses and sizes, the resource directory,
// the image size, the initialized data size and, when the image had one, a
// new checksum.
void PeImage::finishHeaders(std::string& image, const std::vector<Section>& sections,
                            DataDirectory resources, int64_t initializedDataChange) const {
  for (size_t i = 0; i < sections.size(); ++i) {
    const uint64_t header = sectionTableOffset_ + uint64_t{kSectionHeaderSize} * i;
    put32(image, header + 8, sections[i].virtualSize);
    put32(image, header + 12, sections[i].virtualAddress);
    put32(image, header + 16, sections[i].rawSize);
    put32(image, header + 20, sections[i].rawOffset);
  }
  const uint32_t resourceEntry =
      optionalHeaderOffset_ + kDirectoriesOffset + kDirectorySize * kResourceDirectory;
  put32(image, resourceEntry, resources.rva);
  put32(image, resourceEntry + 4, resources.size);
  put32(image, optionalHeaderOffset_ + kImageSizeField,
        static_cast<uint32_t>(alignUp(memoryEnd(sections), sectionAlignment_)));
  // Signed, because a smaller resource tree gives a negative change. The result is held to what
  // the 32-bit field can store: a field of 0x200 with a change of -0x400 becomes 0.
  const int64_t initializedData =
      int64_t{get32(image, optionalHeaderOffset_ + kInitializedDataField)} + initializedDataChange;
  put32(image, optionalHeaderOffset_ + kInitializedDataField,
        static_cast<uint32_t>(std::clamp<int64_t>(initializedData, 0, 0xFFFFFFFF)));
  // Comes last because the sum covers the fields written above. An image whose checksum was 0
  // keeps it at 0.
  if (checksum() != 0) {
    const uint32_t field = optionalHeaderOffset_ + kChecksumField;
    put32(image, field, imageChecksum(image, field));
  }
}

// Adds the file as little-endian 16-bit words, folding the carry back in, and then adds the file's
// length. The three bytes 01 02 03, with the checksum field elsewhere, give 0x0201 + 0x0003 =
// 0x0204, and with the length 0x0207.
uint32_t imageChecksum(const std::string& bytes, uint64_t checksumOffset) {
  // The checksum field counts as zero.
  auto byteAt = [&](uint64_t at) -> uint32_t {
    // A position past the end counts as zero as well, which completes the last word of a file of
    // odd length.
    if (at >= bytes.size() || (at >= checksumOffset && at < checksumOffset + 4)) return 0;
    return static_cast<uint8_t>(bytes[at]);
  };
  uint64_t sum = 0;
  for (uint64_t at = 0; at < bytes.size(); at += 2) {
    sum += byteAt(at) | byteAt(at + 1) << 8;
    // Brings the carry back into the low 16 bits: 0xFFFF + 0x0002 = 0x10001 becomes 0x0002.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + bytes.size());
}

}  // namespace twpack
