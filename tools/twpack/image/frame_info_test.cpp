#include "frame_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_io.h"
#include "pe_test_image.h"

namespace twpack {
namespace {

constexpr uint32_t kRva = 0x57000;
constexpr uint8_t kSelfRelative4 = 0x1B;  // self-relative, signed four bytes

// Writes frame information as a linker leaves it at kRva, each pointer
// given by the address it means.
class Frames {
 public:
  explicit Frames(uint32_t rva = kRva) : rva_(rva) {}

  // A common entry without a personality routine; its offset.
  uint32_t plainCommon(uint8_t codeEncoding = kSelfRelative4) {
    std::string body = std::string("\x01zR\0", 4) + "\x01\x7C\x08\x01";
    body += static_cast<char>(codeEncoding);
    body += "\x0C\x04\x04\x88\x01";  // the frame at entry
    return add(0, body, {});
  }
  // A common entry whose personality routine is reached through the
  // pointer at personalitySlot; its offset.
  uint32_t handlerCommon(uint32_t personalitySlot) {
    std::string body = std::string("\x01zPLR\0", 6) + "\x01\x7C\x08\x07\x9B";
    const auto slotAt = static_cast<uint32_t>(body.size() + 8);
    body += std::string(4, '\0');
    body += "\x1B\x1B\x0C\x04\x04\x88\x01";
    return add(0, body, {{slotAt, personalitySlot}});
  }
  // A frame entry for code at code, with a handler table at table for a
  // common entry that has one.
  void frame(uint32_t common, uint32_t code, uint32_t table = 0) {
    std::string body(4, '\0');  // the code's address, written by add
    append32(body, 0x40);       // the code's length
    body += static_cast<char>(table != 0 ? 4 : 0);
    if (table != 0) body += std::string(4, '\0');
    body += "\x41\x0E\x08";  // advance, frame offset 8
    std::vector<std::pair<uint32_t, uint32_t>> pointers = {{8, code}};
    if (table != 0) pointers.push_back({17, table});
    const auto at = static_cast<uint32_t>(bytes.size());
    add(at + 4 - common, body, pointers);
  }
  void end() { append32(bytes, 0); }

  std::string bytes;

 private:
  // An entry: its id (0 for a common entry, else the distance back to
  // it), its body padded to four bytes, pointers written self-relative.
  uint32_t add(uint32_t id, std::string body,
               const std::vector<std::pair<uint32_t, uint32_t>>& pointers) {
    while ((body.size() + 8) % 4 != 0) body += '\0';
    const auto at = static_cast<uint32_t>(bytes.size());
    append32(bytes, static_cast<uint32_t>(body.size() + 4));
    append32(bytes, id);
    bytes += body;
    for (const auto& [field, address] : pointers) {
      put32(bytes, at + field, address - (rva_ + at + field));
    }
    return at;
  }

  uint32_t rva_;
};

// A frame entry as the unwinder finds it: the code it covers, its table,
// and its common entry's bytes with the personality pointer's meaning.
struct Frame {
  uint32_t code;
  uint32_t table;
  std::string common;
  bool operator==(const Frame&) const = default;
};

std::vector<Frame> readFrames(const std::string& frames) {
  std::vector<Frame> result;
  for (uint32_t at = 0; at + 4 <= frames.size();) {
    const uint32_t length = get32(frames, at);
    if (length == 0) {
      at += 4;
      continue;
    }
    const uint32_t id = get32(frames, at + 4);
    if (id != 0) {
      const uint32_t common = at + 4 - id;
      std::string text = frames.substr(common, get32(frames, common) + 4);
      const bool handler = text.substr(9, 4) == "zPLR";
      if (handler) put32(text, 19, kRva + common + 19 + get32(text, 19));
      const uint32_t code = kRva + at + 8 + get32(frames, at + 8);
      const uint32_t table = handler ? kRva + at + 17 + get32(frames, at + 17) : 0;
      result.push_back({code, table, text});
    }
    at += length + 4;
  }
  return result;
}

TEST(FrameInfo, EqualCommonEntriesAreStoredOnceAndEveryFrameKeepsItsMeaning) {
  // Three objects' tables: the same two common entries each time, one of
  // them naming another personality routine in the last.
  Frames frames;
  for (int object = 0; object < 3; ++object) {
    const uint32_t plain = frames.plainCommon();
    frames.frame(plain, 0x1000 + object * 0x100);
    const uint32_t handler = frames.handlerCommon(object < 2 ? 0x4E000 : 0x4E010);
    frames.frame(handler, 0x1040 + object * 0x100, 0x50000 + object * 0x20);
    frames.frame(plain, 0x1080 + object * 0x100);
  }
  const uint32_t plainSize = get32(frames.bytes, 0) + 4;
  const uint32_t frameSize = get32(frames.bytes, plainSize) + 4;
  const uint32_t handlerSize = get32(frames.bytes, plainSize + frameSize) + 4;

  const std::string merged = mergedFrameInfo(frames.bytes, kRva);
  EXPECT_EQ(merged.size(), frames.bytes.size() - 2 * plainSize - handlerSize);
  EXPECT_EQ(readFrames(merged), readFrames(frames.bytes));
  // Merging again finds nothing more.
  EXPECT_EQ(mergedFrameInfo(merged, kRva), merged);
}

// The unwinder stops at a zero length: what a last object keeps after it
// stays there, its common entry not merged with one before the end.
TEST(FrameInfo, EntriesAfterAZeroLengthStayAfterIt) {
  Frames frames;
  frames.frame(frames.plainCommon(), 0x1000);
  frames.frame(frames.plainCommon(), 0x1100);
  frames.end();
  frames.frame(frames.plainCommon(), 0x1200);
  const std::string padded = frames.bytes + std::string(64, '\0');

  const std::string merged = mergedFrameInfo(padded, kRva);
  const uint32_t plainSize = get32(frames.bytes, 0) + 4;
  const uint32_t frameSize = get32(frames.bytes, plainSize) + 4;
  EXPECT_EQ(merged.size(), frames.bytes.size() - plainSize);
  EXPECT_EQ(readFrames(merged), readFrames(frames.bytes));
  EXPECT_EQ(get32(merged, merged.size() - plainSize - frameSize - 4), 0u)
      << "the zero length stays before the last object's entries";
}

TEST(FrameInfo, TablesItCannotMoveAreRefused) {
  Frames twoBytes;  // code addresses of two bytes
  twoBytes.frame(twoBytes.plainCommon(0x1A), 0x1000);
  Frames orphan;  // a frame entry before any common entry
  orphan.frame(0, 0x1000);
  Frames cut;  // an entry longer than the tables
  cut.frame(cut.plainCommon(), 0x1000);
  cut.bytes.resize(cut.bytes.size() - 4);
  for (const Frames* frames : {&twoBytes, &orphan, &cut}) {
    EXPECT_THROW(mergedFrameInfo(frames->bytes, kRva), FormatError);
  }
}

using testing_support::relocationBlock;
using testing_support::sectionAddress;
using testing_support::TestImage;

// Linked tables of many objects in an image: code, tables, data behind.
TestImage imageWithFrames() {
  Frames frames(sectionAddress(1));
  for (int object = 0; object < 60; ++object) {
    frames.frame(frames.plainCommon(), 0x1000 + object * 0x10);
  }
  TestImage image;
  image.sections = {{".text", std::string(0x300, '\xC3')},
                    {".eh_fram", frames.bytes},
                    {".data", std::string(0x280, '\x5A')},
                    {".reloc", relocationBlock(sectionAddress(0), 0x10)}};
  image.relocationSection = 3;
  image.checksum = 1;
  return image;
}

TEST(FrameInfo, TheImageShrinksAndTheLaterSectionsMoveDown) {
  const TestImage test = imageWithFrames();
  const PeImage image(test.bytes());
  const PeImage merged(withMergedFrameInfo(image));

  ASSERT_EQ(merged.sections().size(), image.sections().size());
  const Section& frames = merged.sections()[1];
  // One common entry and the 60 frames, and a zero length after them.
  const uint32_t entries = get32(test.sections[1].data, 0) + 4 + 60 * 20;
  EXPECT_EQ(frames.rawSize, alignUp(entries + 4, 0x200));
  EXPECT_LT(frames.rawSize, image.sections()[1].rawSize);
  EXPECT_EQ(merged.bytes().size(),
            image.bytes().size() - (image.sections()[1].rawSize - frames.rawSize));
  EXPECT_EQ(frames.virtualSize, image.sections()[1].virtualSize);
  EXPECT_EQ(readFrames(merged.read(frames.virtualAddress, frames.rawSize)),
            readFrames(test.sections[1].data));
  for (size_t i : {size_t{0}, size_t{2}, size_t{3}}) {
    const Section& section = image.sections()[i];
    EXPECT_EQ(merged.read(section.virtualAddress, section.rawSize),
              image.read(section.virtualAddress, section.rawSize))
        << section.name;
    EXPECT_EQ(merged.sections()[i].virtualAddress, section.virtualAddress);
  }
  EXPECT_EQ(merged.checksum(), imageChecksum(merged.bytes(), testing_support::kChecksumAt));
}

// A base relocation inside the tables would patch a moved byte; a
// certificate's place is a file offset.
TEST(FrameInfo, ImagesTheMoveWouldBreakStayAsTheyAre) {
  TestImage relocated = imageWithFrames();
  relocated.sections[3].data = relocationBlock(sectionAddress(1), 0x20);
  TestImage signedImage = imageWithFrames();
  signedImage.certificateSize = 8;
  signedImage.overlay = std::string(8, 'c');
  for (const TestImage* test : {&relocated, &signedImage}) {
    const std::string bytes = test->bytes();
    EXPECT_EQ(withMergedFrameInfo(PeImage(bytes)), bytes);
  }
}

}  // namespace
}  // namespace twpack
