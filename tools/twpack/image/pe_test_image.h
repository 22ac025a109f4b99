// Small PE32 images for the packer's tests, put together byte by byte: the
// headers, a section table, and sections whose content the test gives.
// Sections lie 0x1000 apart in memory and 0x200-aligned in the file, as a
// linker lays them out.
#ifndef TW_TOOLS_TWPACK_IMAGE_PE_TEST_IMAGE_H_
#define TW_TOOLS_TWPACK_IMAGE_PE_TEST_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "byte_io.h"
#include "pe_image.h"

namespace twpack::testing_support {

inline constexpr uint32_t kPeOffset = 0x80;
inline constexpr uint32_t kOptionalHeader = kPeOffset + 24;
inline constexpr uint32_t kChecksumAt = kOptionalHeader + 64;
inline constexpr uint32_t kSectionTable = kOptionalHeader + 224;
inline constexpr uint32_t kTestSectionAlignment = 0x1000;
inline constexpr uint32_t kTestFileAlignment = 0x200;

inline uint32_t directoryAt(int index) { return kOptionalHeader + 96 + 8 * index; }
inline uint32_t sectionAddress(size_t index) {
  return kTestSectionAlignment * static_cast<uint32_t>(index + 1);
}

struct TestSection {
  std::string name;
  std::string data;  // the file data; the section takes data.size() bytes in memory
};

struct TestImage {
  std::vector<TestSection> sections;
  int resourceSection = -1;    // named by the resource directory
  int relocationSection = -1;  // named by the base relocation directory
  uint32_t checksum = 0;       // the stored value, 0 for none
  uint32_t headersSize = 0x400;
  std::string overlay;  // bytes after the last section
  uint32_t certificateSize = 0;

  std::string bytes() const {
    std::string image(headersSize, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    put32(image, 0x3C, kPeOffset);
    image.replace(kPeOffset, 4, std::string("PE\0\0", 4));
    put16(image, kPeOffset + 4, 0x14C);  // i386
    put16(image, kPeOffset + 6, static_cast<uint16_t>(sections.size()));
    put16(image, kPeOffset + 20, 224);     // the optional header's size
    put16(image, kPeOffset + 22, 0x0102);  // an executable for 32-bit words
    put16(image, kOptionalHeader, 0x10B);
    put32(image, kOptionalHeader + 16, sectionAddress(0));  // the entry point
    put32(image, kOptionalHeader + 28, 0x400000);
    put32(image, kOptionalHeader + 32, kTestSectionAlignment);
    put32(image, kOptionalHeader + 36, kTestFileAlignment);
    put32(image, kOptionalHeader + 56,
          sectionAddress(sections.size()));  // the image size
    put32(image, kOptionalHeader + 60, headersSize);
    put32(image, kChecksumAt, checksum);
    put16(image, kOptionalHeader + 68, 3);  // console
    put32(image, kOptionalHeader + 92, 16);
    for (size_t i = 0; i < sections.size(); ++i) {
      const uint32_t header = kSectionTable + 40 * static_cast<uint32_t>(i);
      image.replace(header, sections[i].name.size(), sections[i].name);
      put32(image, header + 8, static_cast<uint32_t>(sections[i].data.size()));
      put32(image, header + 12, sectionAddress(i));
      put32(image, header + 16,
            static_cast<uint32_t>(alignUp(sections[i].data.size(), kTestFileAlignment)));
      put32(image, header + 20, static_cast<uint32_t>(image.size()));
      put32(image, header + 36, 0x40000040);
      image += sections[i].data;
      padTo(image, kTestFileAlignment);
    }
    if (resourceSection >= 0) {
      put32(image, directoryAt(2), sectionAddress(static_cast<size_t>(resourceSection)));
      put32(image, directoryAt(2) + 4,
            static_cast<uint32_t>(sections[static_cast<size_t>(resourceSection)].data.size()));
    }
    if (relocationSection >= 0) {
      put32(image, directoryAt(5), sectionAddress(static_cast<size_t>(relocationSection)));
      put32(image, directoryAt(5) + 4,
            static_cast<uint32_t>(sections[static_cast<size_t>(relocationSection)].data.size()));
    }
    if (certificateSize != 0) {
      put32(image, directoryAt(4), static_cast<uint32_t>(image.size()));
      put32(image, directoryAt(4) + 4, certificateSize);
    }
    if (checksum != 0) put32(image, kChecksumAt, imageChecksum(image, kChecksumAt));
    return image + overlay;
  }
};

// A base relocation table with one block for the page at pageRva and one
// 32-bit relocation at offset within it.
inline std::string relocationBlock(uint32_t pageRva, uint16_t offset) {
  std::string block;
  append32(block, pageRva);
  append32(block, 12);
  append16(block, static_cast<uint16_t>(0x3000 | offset));
  append16(block, 0);  // padding
  return block;
}

}  // namespace twpack::testing_support

#endif  // TW_TOOLS_TWPACK_IMAGE_PE_TEST_IMAGE_H_
