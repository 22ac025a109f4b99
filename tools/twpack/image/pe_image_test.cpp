/*
 * Checks reading a 32-bit program image, rewriting its resource section and computing its
 * checksum, on small images built in memory. A TestImage describes the sections and header values,
 * bytes() turns it into a file, and withTree passes that file through PeImage::withResources. The
 * tests then parse the result afresh, so what they compare is what a later reader of the file
 * would find. Images meant to be refused are either described that way or made by patching a field
 * of a valid file, and the exact reason of the FormatError is compared.
 */
#include "pe_image.h"

#include <gtest/gtest.h>

#include "byte_io.h"
#include "pe_test_image.h"
#include "resource_tree.h"

namespace twpack {
namespace {

using testing_support::directoryAt;
using testing_support::kChecksumAt;
using testing_support::kOptionalHeader;
using testing_support::relocationBlock;
using testing_support::sectionAddress;
using testing_support::TestImage;

// The image size is the end of the last section in memory, rounded up to a whole page of 0x1000,
// so it has to change whenever resources grow or a section is added.
const uint32_t kImageSizeAt = kOptionalHeader + 56;

// One resource of the given size. Trees of different sizes compare unequal, so a rewrite that left
// the old resources in force would fail the comparison after reading back.
ResourceTree stringTree(size_t size) {
  ResourceTree tree;
  tree.put(ResourceId::of(kStringResource), ResourceId::of(1), 0x409, std::string(size, 's'));
  return tree;
}

// .text, then the named sections: .rsrc holds a small tree, .reloc one
// relocation of the code, anything else a few bytes of data.
TestImage imageWith(const std::vector<std::string>& names) {
  TestImage image;
  image.sections.push_back({".text", std::string(300, '\xCC')});
  for (const std::string& name : names) {
    // Taken before the section is added, so it is the index the new section will have, and
    // sectionAddress gives the address it will be loaded at.
    const size_t index = image.sections.size();
    std::string data = "other data";
    if (name == ".rsrc") {
      // A resource tree has to be written for its final address, because its data entries hold
      // image addresses and not offsets within the section.
      data = writeResourceTree(stringTree(100), sectionAddress(index));
      image.resourceSection = static_cast<int>(index);
    } else if (name == ".reloc") {
      data = relocationBlock(sectionAddress(0), 0x10);
      image.relocationSection = static_cast<int>(index);
    }
    image.sections.push_back({name, data});
  }
  return image;
}

// withResources chooses the address, since it depends on whether the resources are replaced or
// appended. The tree is therefore written inside the callback, once that address is known.
std::string withTree(const std::string& image, const ResourceTree& tree) {
  return PeImage(image).withResources(
      [&tree](uint32_t rva) { return writeResourceTree(tree, rva); });
}

// The whole file data, with the padding after the virtual size, so that comparisons cover the
// padding too.
std::string rawData(const std::string& image, const Section& section) {
  return image.substr(section.rawOffset, section.rawSize);
}

TEST(PeImageRead, RefusesWhatIsNotAPe32Image) {
  const std::string valid = imageWith({".rsrc"}).bytes();
  // The literal is in two parts because E is a hexadecimal digit and would otherwise be read as
  // part of the \x7f escape.
  std::string elf =
      "\x7f"
      "ELF" +
      std::string(200, '\0');
  std::string noSignature = valid;
  noSignature[testing_support::kPeOffset] = 'X';
  std::string peOffsetOutside = valid;
  // The field at 0x3C holds the file offset of the PE signature. An offset far beyond the end must
  // give the ordinary refusal and not a read outside the string.
  put32(peOffsetOutside, 0x3C, 0x100000);
  std::string pe32Plus = valid;
  put16(pe32Plus, kOptionalHeader, 0x20B);
  std::string badAlignment = valid;
  // 0x300 is 0x200 + 0x100, two bits set, so it is no power of two.
  put32(badAlignment, kOptionalHeader + 36, 0x300);
  std::string tooManySections = valid;
  // 0xFFFF headers of 40 bytes each would need over 2.6 million bytes, far more than the file has.
  put16(tooManySections, testing_support::kPeOffset + 6, 0xFFFF);
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {elf, "not a Windows program image (it does not begin with MZ)"},
      {"MZ", "not a Windows program image (it does not begin with MZ)"},
      {noSignature, "not a Windows program image (no PE signature)"},
      {peOffsetOutside, "not a Windows program image (no PE signature)"},
      {pe32Plus, "a 64-bit (PE32+) image; only 32-bit (PE32) images are supported"},
      {badAlignment, "the section or file alignment is not a power of two"},
      {tooManySections, "the section table reaches beyond the end of the file"},
      {valid.substr(0, valid.size() - 1),
       "the data of section .rsrc reaches beyond the end of the file"},
  };
  for (const auto& c : cases) {
    try {
      PeImage image(c.bytes);
      ADD_FAILURE() << "read: " << c.reason;
    } catch (const FormatError& fault) {
      EXPECT_EQ(fault.reason(), c.reason);
    }
  }
}

TEST(PeImageResources, ResourcesInTheLastSectionAreReplacedWhereTheyAre) {
  const std::string old = imageWith({".rsrc"}).bytes();
  // The tree takes 72 bytes of directories, a 16-byte data entry and 5000 bytes of data, 5088 in
  // all. That makes 0x1400 bytes of file data, and the image ends at 0x2000 + 5088, rounded up to
  // 0x4000.
  const ResourceTree tree = stringTree(5000);
  const std::string rewritten = withTree(old, tree);
  const PeImage image(rewritten);
  ASSERT_EQ(image.sections().size(), 2u);
  const Section& resources = image.sections()[1];
  const uint32_t size = static_cast<uint32_t>(writeResourceTree(tree, 0x2000).size());
  EXPECT_EQ(resources.virtualAddress, 0x2000u);
  EXPECT_EQ(resources.virtualSize, size);
  EXPECT_EQ(resources.rawSize, alignUp(size, 0x200));
  // Nothing may follow the last section, or the next rewrite of this file would be refused for
  // data after its sections.
  EXPECT_EQ(rewritten.size(), resources.rawOffset + resources.rawSize);
  EXPECT_EQ(image.directory(kResourceDirectory).rva, 0x2000u);
  EXPECT_EQ(image.directory(kResourceDirectory).size, size);
  EXPECT_EQ(get32(rewritten, kImageSizeAt), alignUp(0x2000 + size, 0x1000));
  EXPECT_EQ(readResourceTree(image), tree);
  EXPECT_EQ(rawData(rewritten, image.sections()[0]), rawData(old, PeImage(old).sections()[0]));
}

TEST(PeImageResources, TheRelocationSectionMovesBehindGrownResources) {
  TestImage spec = imageWith({".rsrc", ".reloc"});
  spec.checksum = 1;  // the image has a checksum, which must be made anew
  const std::string old = spec.bytes();
  // 10088 bytes of resources from 0x2000 end at 0x4768, so .reloc has to move from 0x3000 to
  // 0x5000 and the image size becomes 0x6000.
  const ResourceTree tree = stringTree(10000);
  const std::string rewritten = withTree(old, tree);
  const PeImage image(rewritten);
  ASSERT_EQ(image.sections().size(), 3u);
  const Section& relocations = image.sections()[2];
  const uint32_t size = static_cast<uint32_t>(writeResourceTree(tree, 0x2000).size());
  EXPECT_EQ(relocations.name, ".reloc");
  EXPECT_EQ(relocations.virtualAddress, alignUp(0x2000 + size, 0x1000));
  EXPECT_EQ(relocations.rawOffset, image.sections()[1].rawOffset + image.sections()[1].rawSize);
  // The relocation block names addresses in .text, which stays in place, so its bytes remain right
  // after the move. The directory entry does have to follow the section.
  EXPECT_EQ(rawData(rewritten, relocations), rawData(old, PeImage(old).sections()[2]));
  EXPECT_EQ(image.directory(kRelocationDirectory).rva, relocations.virtualAddress);
  EXPECT_EQ(image.directory(kRelocationDirectory).size, 12u);
  EXPECT_EQ(get32(rewritten, kImageSizeAt), relocations.virtualAddress + 0x1000);
  EXPECT_EQ(readResourceTree(image), tree);
  EXPECT_NE(image.checksum(), PeImage(old).checksum());
  // The checksum covers the headers too, so this holds just when it was computed after every other
  // field had its final value.
  EXPECT_EQ(image.checksum(), imageChecksum(rewritten, kChecksumAt));
}

TEST(PeImageResources, ResourcesThatCannotGrowWhereTheyAreGetANewSection) {
  TestImage relocatedResources = imageWith({".rsrc", ".reloc"});
  // This block patches an address inside .rsrc. Were the resources replaced there, the loader
  // would apply the relocation to the new bytes and damage them, so the old section must stay and
  // a new one be added.
  relocatedResources.sections[2].data = relocationBlock(sectionAddress(1), 0x8);
  const struct {
    const char* what;
    TestImage image;
  } cases[] = {
      {"a data section after the resources", imageWith({".rsrc", ".data2"})},
      {"relocations that patch the resources", relocatedResources},
      {"no resources yet", imageWith({".data2"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string old = c.image.bytes();
    const ResourceTree tree = stringTree(3000);
    const std::string rewritten = withTree(old, tree);
    const PeImage image(rewritten);
    const size_t count = c.image.sections.size();
    ASSERT_EQ(image.sections().size(), count + 1);
    const Section& added = image.sections().back();
    EXPECT_EQ(added.name, ".rsrc");
    // Each section of these images takes one page, so the new one goes to the next: 0x4000 after
    // three sections, 0x3000 after two.
    EXPECT_EQ(added.virtualAddress, sectionAddress(count));
    EXPECT_EQ(added.characteristics, 0x40000040u);
    EXPECT_EQ(image.directory(kResourceDirectory).rva, added.virtualAddress);
    EXPECT_EQ(readResourceTree(image), tree);
    // Every section before stays where it was, byte for byte.
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(image.sections()[i].virtualAddress, sectionAddress(i));
      EXPECT_EQ(rawData(rewritten, image.sections()[i]), rawData(old, PeImage(old).sections()[i]));
    }
    // Appending moves nothing, so the relocation directory must stay as it was, also where the
    // image has none.
    EXPECT_EQ(image.directory(kRelocationDirectory).rva,
              PeImage(old).directory(kRelocationDirectory).rva);
    // The added section is last now: the next change rewrites it in place.
    const std::string again = withTree(rewritten, stringTree(20));
    // The count stays the same, so repeated rewrites do not pile up sections, and the smaller tree
    // shows that resources can shrink in place.
    EXPECT_EQ(PeImage(again).sections().size(), count + 1);
    EXPECT_EQ(readResourceTree(PeImage(again)), stringTree(20));
  }
}

TEST(PeImageResources, RefusesImagesThatCannotTakeNewResources) {
  TestImage payload = imageWith({".rsrc"});
  // Trailing data that ends in these four bytes is reported as a payload, while the plain trailing
  // bytes of the symbols case below get the general reason.
  payload.overlay = std::string(20, 'p') + "\xCA\x82\xCA\x82";
  TestImage signature = imageWith({".rsrc"});
  // The certificate size matches the 8 trailing bytes, which makes them a signature with a reason
  // of its own.
  signature.certificateSize = 8;
  signature.overlay = std::string(8, 'c');
  TestImage symbols = imageWith({".rsrc"});
  symbols.overlay = "symbols";
  TestImage fullHeaders = imageWith({".rsrc", ".data2"});
  // The section after .rsrc forces an append, and a fourth header of 40 bytes would end at 0x218,
  // beyond the headers.
  fullHeaders.headersSize = 0x200;  // the table of three sections ends at 0x1F0
  std::string boundImports = imageWith({".rsrc", ".data2"}).bytes();
  // The headers are large enough here, but this byte lies in the 40 bytes the fourth header would
  // take. Space counts as room only while it is unused, since writing there would destroy other
  // data.
  boundImports[testing_support::kSectionTable + 3 * 40 + 4] = 'b';  // data behind the table
  const struct {
    TestImage image;
    const char* reason;
  } cases[] = {
      {payload, "the stub carries a payload already"},
      {signature,
       "the image is signed, and new resources would break the signature; use an "
       "unsigned stub"},
      {symbols,
       "the image carries 7 bytes after its last section (such as debug symbols), which "
       "new resources would overwrite; use a stripped stub"},
      {fullHeaders, "the section table has no room for another section"},
  };
  for (const auto& c : cases) {
    try {
      withTree(c.image.bytes(), stringTree(10));
      ADD_FAILURE() << "no error: " << c.reason;
    } catch (const FormatError& fault) {
      EXPECT_EQ(fault.reason(), c.reason);
    }
  }
  try {
    withTree(boundImports, stringTree(10));
    ADD_FAILURE() << "no error for data behind the section table";
  } catch (const FormatError& fault) {
    EXPECT_EQ(fault.reason(), "the section table has no room for another section");
  }
}

TEST(PeImageResources, RefusesSectionTablesAndFileDataThatLeaveNoSafeRewrite) {
  using testing_support::kSectionTable;
  // Sections without file data: the file ends where the section table does.
  TestImage virtualOnly;
  virtualOnly.sections = {{".bss", ""}};
  // The cut file still parses, as .bss has no file data, but a second header would lie beyond the
  // end of the file.
  const std::string tableAtTheEnd = virtualOnly.bytes().substr(0, kSectionTable + 40);
  const std::string valid = imageWith({".rsrc"}).bytes();
  std::string codeOverResources = valid;
  // .text has its file data at 0x400 to 0x600 and .rsrc from 0x600 to 0x800. With a size of 0x400
  // .text covers both and still ends at the end of the file, so the overlap is the one fault.
  put32(codeOverResources, kSectionTable + 16, 0x400);  // .text reaches into .rsrc
  std::string resourcesInCode = valid;
  // Size and offset change together: 0x500 + 0x300 is again 0x800, which leaves no trailing data
  // that could be reported instead of the overlap.
  put32(resourcesInCode, kSectionTable + 40 + 16, 0x300);  // .rsrc starts inside .text
  put32(resourcesInCode, kSectionTable + 40 + 20, 0x500);
  std::string codeInHeaders = valid;
  // .text now takes 0x200 to 0x400, which belongs to the headers.
  put32(codeInHeaders, kSectionTable + 20, 0x200);
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {tableAtTheEnd, "the section table has no room for another section"},
      {codeOverResources, "the file data of sections .text and .rsrc overlap"},
      {resourcesInCode, "the file data of sections .text and .rsrc overlap"},
      {codeInHeaders, "the file data of section .text overlaps the headers"},
  };
  for (const auto& c : cases) {
    try {
      withTree(c.bytes, stringTree(10));
      ADD_FAILURE() << "no error: " << c.reason;
    } catch (const FormatError& fault) {
      EXPECT_EQ(fault.reason(), c.reason);
    }
  }
}

TEST(PeImageResources, TheReadBackFindsEveryChangeOutsideTheResources) {
  const std::string inPlace = imageWith({".rsrc", ".reloc"}).bytes();
  const std::string appended = imageWith({".rsrc", ".data2"}).bytes();
  const std::string movedReloc = withTree(inPlace, stringTree(10000));
  const std::string newSection = withTree(appended, stringTree(3000));
  // Both rewrites must compare as unchanged first. Otherwise a difference found below could not be
  // put down to the flipped byte.
  ASSERT_EQ(PeImage(inPlace).changeOutsideResources(PeImage(movedReloc)), "");
  ASSERT_EQ(PeImage(appended).changeOutsideResources(PeImage(newSection)), "");

  const Section relocNow = PeImage(movedReloc).sections()[2];
  // An appended section leaves the old resources in the file unused. They are then ordinary
  // section data and must be kept byte for byte, which the last case checks.
  const Section oldResources = PeImage(appended).sections()[1];
  // The cases flip a byte in the code, in a header field, in the moved .reloc data, in its section
  // header, in its directory entry and in the old resources. The moved section is looked up at its
  // new offset.
  const struct {
    const std::string* old;
    const std::string* rewritten;
    uint64_t at;  // the byte that is flipped
    std::string change;
  } cases[] = {
      {&inPlace, &movedReloc, 0x400 + 7, "the byte at file offset 1031 changed"},
      {&inPlace, &movedReloc, kOptionalHeader + 16, "the byte at file offset 168 changed"},
      {&inPlace, &movedReloc, relocNow.rawOffset + 1, "the file data of section .reloc changed"},
      {&inPlace, &movedReloc, testing_support::kSectionTable + 2 * 40 + 8,
       "the section header of .reloc changed"},
      {&inPlace, &movedReloc, directoryAt(kRelocationDirectory),
       "the relocation directory does not follow its section"},
      {&appended, &newSection, oldResources.rawOffset + 3,
       "the byte at file offset " + std::to_string(oldResources.rawOffset + 3) + " changed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    std::string tampered = *c.rewritten;
    // Flipping the lowest bit is sure to change the byte, and the change is small enough that the
    // tampered image still parses and reaches the comparison.
    tampered[c.at] = static_cast<char>(tampered[c.at] ^ 0x01);
    EXPECT_EQ(PeImage(*c.old).changeOutsideResources(PeImage(tampered)), c.change);
  }
}

TEST(PeImageResources, AnEmptyResourceThatSortsLastReadsBack) {
  ResourceTree tree = stringTree(10);
  // The manifest type, 24, sorts after the string type, so its data of 0 bytes is placed last and
  // its address is the very end of the section.
  tree.put(ResourceId::of(kManifestResource), ResourceId::of(1), 0, "");
  for (const TestImage& stub : {imageWith({".rsrc"}), imageWith({".data2"})}) {
    const PeImage image(withTree(stub.bytes(), tree));
    EXPECT_EQ(readResourceTree(image), tree);
    const Section& resources = image.sections().back();
    // The end follows the virtual size, not the file data. Padding follows it in the file, yet one
    // byte there is refused, and so is an empty read one address further on.
    const uint32_t end = resources.virtualAddress + resources.virtualSize;
    EXPECT_EQ(image.read(end, 0), "");
    EXPECT_THROW(image.read(end, 1), FormatError);
    EXPECT_THROW(image.read(end + 1, 0), FormatError);
  }
}

TEST(PeImageRead, NoDataAtAnOffsetBeyondTheFileIsAFormatError) {
  // The one resource, of 0 bytes, points into .bss, a section without file
  // data whose file offset lies beyond the end of the file.
  ResourceTree tree;
  tree.put(ResourceId::of(kManifestResource), ResourceId::of(1), 0, "");
  TestImage spec;
  spec.sections = {{".text", std::string(16, '\xC3')},
                   {".rsrc", writeResourceTree(tree, sectionAddress(1))},
                   {".bss", ""}};
  spec.resourceSection = 1;
  std::string bytes = spec.bytes();
  // Three directory levels of 16 + 8 bytes take 72 bytes, so the data entry begins there. It is 16
  // bytes long, which puts the data at offset 88.
  const uint32_t dataEntry = PeImage(bytes).sections()[1].rawOffset + 72;
  // Confirms that layout before the patch, so that a change in the tree writer stops the test here
  // and does not let it patch some other field.
  ASSERT_EQ(get32(bytes, dataEntry), sectionAddress(1) + 88);
  put32(bytes, dataEntry, sectionAddress(2));
  // With a file size of 0 the section passes the constructor's check, whatever its offset.
  put32(bytes, testing_support::kSectionTable + 2 * 40 + 20, 0x100000);
  const PeImage image(bytes);
  // Even an empty read has to check the offset: std::string::substr throws std::out_of_range for a
  // start beyond the end, and callers expect a FormatError.
  EXPECT_THROW(image.read(sectionAddress(2), 0), FormatError);
  try {
    readResourceTree(image);
    ADD_FAILURE() << "no error";
  } catch (const FormatError& fault) {
    // The address 12288 is 0x3000, where .bss is loaded. The reason names the resource as well as
    // the failed read.
    EXPECT_EQ(fault.reason(),
              "the data of type 24, name 1, language 0: 0 bytes at address 12288 lie outside "
              "the sections' file data");
  }
}

// A checksum of 0 means none was set, and the rewrite must not add one.
TEST(PeImageResources, AnImageWithoutChecksumKeepsNone) {
  const std::string rewritten = withTree(imageWith({".rsrc"}).bytes(), stringTree(10));
  EXPECT_EQ(PeImage(rewritten).checksum(), 0u);
}

// A field offset of 100 lies outside these short inputs, so nothing is left out. In the second
// case 0xFFFF + 2 is 0x10001, whose carry folds back to give 2. In the last the four bytes from
// offset 2 are skipped, leaving 1 + 2 and the length 8.
TEST(ImageChecksum, SumsWordsWithCarryLeavingOutItsFieldAndAddsTheLength) {
  const struct {
    std::string bytes;
    uint64_t field;
    uint32_t checksum;
  } cases[] = {
      {std::string("\x01\x00\x02\x00", 4), 100, 3 + 4},
      {std::string("\xFF\xFF\x02\x00", 4), 100, 2 + 4},  // the carry folds back in
      {std::string("\x05", 1), 100, 5 + 1},              // an odd last byte
      {std::string("\x01\x00\x09\x09\x09\x09\x02\x00", 8), 2, 3 + 8},
  };
  for (const auto& c : cases) EXPECT_EQ(imageChecksum(c.bytes, c.field), c.checksum);
}

}  // namespace
}  // namespace twpack
