// A 32-bit Windows program image (PE32) held as bytes: the headers the
// packer needs, the section table, and the rewriting of the resource
// section. Everything else in the image is copied as it is, so the packer
// does the same on Linux and on Windows.
#ifndef TW_TOOLS_TWPACK_IMAGE_PE_IMAGE_H_
#define TW_TOOLS_TWPACK_IMAGE_PE_IMAGE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace twpack {

inline constexpr int kResourceDirectory = 2;
inline constexpr int kCertificateDirectory = 4;
inline constexpr int kRelocationDirectory = 5;

inline constexpr uint16_t kSubsystemWindowsGui = 2;
inline constexpr uint16_t kSubsystemWindowsConsole = 3;

struct DataDirectory {
  uint32_t rva = 0;
  uint32_t size = 0;
};

struct Section {
  std::string name;
  uint32_t virtualSize = 0;
  uint32_t virtualAddress = 0;
  uint32_t rawSize = 0;
  uint32_t rawOffset = 0;
  uint32_t characteristics = 0;

  // The bytes the section takes in memory: its virtual size, or its raw
  // size where a linker left the virtual size 0.
  uint32_t extent() const { return virtualSize != 0 ? virtualSize : rawSize; }
  bool holds(uint32_t rva) const {
    return rva >= virtualAddress && rva - virtualAddress < extent();
  }
};

class PeImage {
 public:
  // Reads the headers and the section table. Throws FormatError naming the
  // fault, such as a file that is not a PE32 image at all.
  explicit PeImage(std::string bytes);

  const std::string& bytes() const { return bytes_; }
  const std::vector<Section>& sections() const { return sections_; }
  // {0, 0} for a directory the image does not have.
  DataDirectory directory(int index) const;
  uint32_t checksum() const;
  // The subsystem the program was built for: kSubsystemWindowsGui for a
  // program without a console, kSubsystemWindowsConsole for a console one.
  uint16_t subsystem() const;

  // The section whose memory holds rva, or null.
  const Section* sectionAt(uint32_t rva) const;
  // The file bytes from rva to the end of its section's file data. Throws
  // FormatError when rva lies in no section's file data.
  std::string bytesFrom(uint32_t rva) const;
  // count bytes at rva. Throws FormatError unless they all lie in one
  // section's file data; no bytes may also be read at the very end of a
  // section.
  std::string read(uint32_t rva, uint32_t count) const;

  // The image with a new resource section, the bytes that build returns for
  // the address it is given. Resources that fill the last section, or the
  // last but the relocation section, are replaced where they are (the
  // relocation section moves behind them); otherwise a section is appended
  // and the old resources stay unused. The resource directory, the section
  // table, the image size and a checksum that was set are updated. Throws
  // FormatError when the image cannot take new resources: it carries data
  // after its last section (a payload, a signature or symbols), or its
  // headers have no room for another section, or the file data of its
  // sections overlap each other or the headers.
  std::string withResources(const std::function<std::string(uint32_t rva)>& build) const;

  // What differs, outside the resources, between this image and rewritten,
  // which withResources made of it; empty when nothing does. Compared are
  // the headers but for the fields the rewrite sets, and the file data of
  // every section but the rewritten resources, a moved relocation section
  // at its new place.
  std::string changeOutsideResources(const PeImage& rewritten) const;

 private:
  bool relocationsStayBelow(uint32_t rva) const;
  bool movableAfterResources(const Section& section, uint32_t resourcesRva) const;
  void checkNothingAfterSections() const;
  void checkSectionsApart() const;
  std::string rewriteInPlace(size_t resourceIndex,
                             const std::function<std::string(uint32_t)>& build) const;
  std::string appendSection(const std::function<std::string(uint32_t)>& build) const;
  void finishHeaders(std::string& image, const std::vector<Section>& sections,
                     DataDirectory resources, int64_t initializedDataChange) const;
  uint64_t fileDataEnd() const;

  std::string bytes_;
  std::vector<Section> sections_;
  uint32_t optionalHeaderOffset_ = 0;
  uint32_t sectionTableOffset_ = 0;
  uint32_t directoryCount_ = 0;
  uint32_t sectionAlignment_ = 0;
  uint32_t fileAlignment_ = 0;
  uint32_t sizeOfHeaders_ = 0;
  uint32_t entryPoint_ = 0;
};

// The image checksum as the Windows image help library computes it: the
// 16-bit one's complement sum of the file's words, leaving out the checksum
// field itself, plus the file's length.
uint32_t imageChecksum(const std::string& bytes, uint64_t checksumOffset);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_IMAGE_PE_IMAGE_H_
