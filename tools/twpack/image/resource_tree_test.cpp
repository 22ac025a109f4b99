/*
 * Tests reading, writing and editing of resource trees. A directory laid out by hand gives the
 * expected bytes independently of the writer, and the damage cases patch single fields of it. For
 * reading, the directory bytes become the second section of a small test image, so the data
 * addresses inside them must be made for kResourcesAt. The sharing test walks the written tables
 * with its own small parser, because the reader returns data but not where it lies.
 */
#include "resource_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "byte_io.h"
#include "pe_test_image.h"

namespace twpack {
namespace {

using testing_support::sectionAddress;
using testing_support::TestImage;

// Section 1 starts at 0x1000 * (1 + 1) = 0x2000; section 0 holds the code.
const uint32_t kResourcesAt = sectionAddress(1);
const uint32_t kTable = 0x80000000u;

// One string-table leaf, type 6, name 1, language 1033, laid out by hand:
// the three directory tables, the data entry, then the data.
std::string handMadeDirectory() {
  std::string bytes;
  auto table = [&bytes](uint16_t named, uint16_t numbered) {
    append32(bytes, 0);
    append32(bytes, 0);
    append16(bytes, 0);
    append16(bytes, 0);
    append16(bytes, named);
    append16(bytes, numbered);
  };
  // The root table, at offset 0. A table with one entry takes 16 + 8 = 24 bytes, so the type's
  // table follows at 24, the name's at 48 and the data entry at 72.
  table(0, 1);
  append32(bytes, kStringResource);
  append32(bytes, kTable | 24);
  table(0, 1);
  append32(bytes, 1);
  append32(bytes, kTable | 48);
  table(0, 1);
  append32(bytes, 0x409);
  // No high bit here: the target is a data entry and not a table.
  append32(bytes, 72);
  // An address, not an offset: 0x2000 + 88 = 0x2058. The data entry takes 16 bytes, so the data
  // follows at 72 + 16 = 88, already a multiple of 8.
  append32(bytes, kResourcesAt + 88);  // the data entry
  append32(bytes, 3);
  append32(bytes, 0);
  append32(bytes, 0);
  bytes += "abc";
  return bytes;
}

ResourceTree handMadeTree() {
  ResourceTree tree;
  tree.put(ResourceId::of(kStringResource), ResourceId::of(1), 0x409, "abc");
  return tree;
}

// The code section has to come first, as it puts the resource section at index 1 and so at
// kResourcesAt. At any other index the addresses in the data entries would not match.
PeImage imageWithDirectory(const std::string& directory) {
  TestImage image;
  image.sections = {{".text", std::string(16, '\xC3')}, {".rsrc", directory}};
  image.resourceSection = 1;
  return PeImage(image.bytes());
}

TEST(ResourceTree, WritesAndReadsTheDirectoryLayout) {
  // Writer and reader are each held against the fixed bytes, so the same mistake in both cannot
  // cancel out as it could in a round trip.
  EXPECT_EQ(writeResourceTree(handMadeTree(), kResourcesAt), handMadeDirectory());
  EXPECT_EQ(readResourceTree(imageWithDirectory(handMadeDirectory())), handMadeTree());
}

TEST(ResourceTree, NamesComeBeforeNumbersAndEverythingRoundTrips) {
  ResourceTree tree;
  tree.header.timeDateStamp = 0x12345678;
  // The leaves go in out of order, and several have sizes that are not multiples of 8, such as the
  // 13 bytes here, so both sorting and padding have work to do.
  tree.put(ResourceId::of(24), ResourceId::of(1), 0, "<assembly/>");
  tree.put(ResourceId::called(u"PNG"), ResourceId::called(u"LOGO"), 0x407, std::string(13, 'p'));
  tree.put(ResourceId::of(3), ResourceId::of(2), 0x409, "second");
  tree.put(ResourceId::of(3), ResourceId::of(1), 0x409, "first");
  tree.put(ResourceId::of(3), ResourceId::called(u"\u00c4RGER"), 0, "named");
  tree.put(ResourceId::of(3), ResourceId::of(1), 0x407, "erste");
  ASSERT_EQ(tree.types.size(), 3u);
  ASSERT_EQ(tree.types[1].names.size(), 3u);
  ASSERT_EQ(tree.types[1].names[1].languages.size(), 2u);
  // put() gives new leaves code page 0, so another value is set by hand to see that it survives.
  // Index 1 is name 1, after the named entry, and its language 0 is 0x407.
  tree.types[1].names[1].languages[0].codePage = 1252;

  EXPECT_EQ(tree.types[0].id, ResourceId::called(u"PNG"));
  EXPECT_EQ(tree.types[1].id, ResourceId::of(3));
  EXPECT_EQ(tree.types[1].names[0].id, ResourceId::called(u"\u00c4RGER"));
  EXPECT_EQ(tree.types[1].names[1].languages[0].language, 0x407);

  const std::string written = writeResourceTree(tree, kResourcesAt);
  EXPECT_EQ(get16(written, 12), 1);  // one named type
  EXPECT_EQ(get16(written, 14), 2);  // two numbered ones
  const PeImage image = imageWithDirectory(written);
  EXPECT_EQ(readResourceTree(image), tree);

  // Every leaf's data begins on an 8-byte boundary.
  for (const ResourceType& type : tree.types) {
    for (const ResourceName& name : type.names) {
      for (const ResourceLeaf& leaf : name.languages) {
        // Finding the text by search works because name strings are stored as 16-bit units: their
        // zero bytes keep them from matching these ASCII texts.
        const size_t at = written.find(leaf.data);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(at % 8, 0u) << leaf.data;
      }
    }
  }
}

// The data address of every leaf of a written section whose ids are all
// numbers, keyed "type/name/language", found by walking its tables.
std::map<std::string, uint32_t> dataAddresses(const std::string& section) {
  std::map<std::string, uint32_t> addresses;
  auto entries = [&section](uint32_t table) {
    std::vector<std::pair<uint32_t, uint32_t>> found;
    const uint32_t count = get16(section, table + 12) + get16(section, table + 14);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t at = table + 16 + 8 * i;
      // Clears the flag on table offsets; offsets of data entries do not have it and pass
      // unchanged.
      found.emplace_back(get32(section, at), get32(section, at + 4) & ~kTable);
    }
    return found;
  };
  for (auto [type, names] : entries(0)) {
    for (auto [name, languages] : entries(names)) {
      for (auto [language, dataEntry] : entries(languages)) {
        const std::string key =
            std::to_string(type) + "/" + std::to_string(name) + "/" + std::to_string(language);
        // The first field of a data entry is the data's address, so the values include the address
        // the section was written for.
        addresses[key] = get32(section, dataEntry);
      }
    }
  }
  return addresses;
}

TEST(ResourceTree, LeavesWithTheSameBytesShareOneCopy) {
  const std::string shared = "a block kept under several ids";
  ResourceTree tree;
  tree.put(ResourceId::of(kStringResource), ResourceId::of(1), 0x407, shared);
  tree.put(ResourceId::of(kStringResource), ResourceId::of(1), 0x409, shared);
  tree.put(ResourceId::of(kStringResource), ResourceId::of(1), 0x40C, "another block");
  tree.put(ResourceId::of(kStringResource), ResourceId::of(2), 0x409, shared);
  tree.put(ResourceId::of(kStringResource), ResourceId::of(3), 0x409, shared + "!");
  tree.put(ResourceId::of(kStringResource), ResourceId::of(4), 0x409, shared.substr(1));
  tree.put(ResourceId::of(5), ResourceId::of(101), 0x409, shared);
  tree.put(ResourceId::of(5), ResourceId::of(102), 0x409, "");
  tree.put(ResourceId::of(5), ResourceId::of(103), 0x409, "");
  // The code page belongs to the data entry, not to the shared bytes.
  tree.types[1].names[0].languages[1].codePage = 1252;

  const std::string written = writeResourceTree(tree, kResourcesAt);
  const std::map<std::string, uint32_t> at = dataAddresses(written);
  ASSERT_EQ(at.size(), 9u);
  // The keys hold decimal languages: 1031 is 0x407, 1033 is 0x409 and 1036 is 0x40C.
  const uint32_t first = at.at("6/1/1031");
  for (const char* same : {"6/1/1033", "6/2/1033", "5/101/1033"}) {
    EXPECT_EQ(at.at(same), first) << same;
  }
  // Different bytes, a longer block with the shared one as its start and a
  // shorter one inside it included, keep their own copies.
  std::set<uint32_t> distinct;
  for (const char* own : {"6/1/1031", "6/1/1036", "6/3/1033", "6/4/1033"}) {
    EXPECT_TRUE(distinct.insert(at.at(own)).second) << own;
  }
  // Empty leaves share their place too (it may also be where the next
  // block starts: they take no bytes).
  EXPECT_EQ(at.at("5/103/1033"), at.at("5/102/1033"));
  // The remainder holds for the offset in the section too, since kResourcesAt is itself a multiple
  // of 8.
  EXPECT_EQ(at.at("6/1/1031") % 8, 0u);
  EXPECT_EQ(at.at("6/3/1033") % 8, 0u);

  // One copy of the shared block: the section is larger than one holding
  // each distinct block once only by the tables of the extra leaves (three
  // name tables of one entry, their three type entries, one language entry
  // and four data entries).
  ResourceTree distinctOnly;
  distinctOnly.put(ResourceId::of(kStringResource), ResourceId::of(1), 0x407, shared);
  distinctOnly.put(ResourceId::of(kStringResource), ResourceId::of(1), 0x40C, "another block");
  distinctOnly.put(ResourceId::of(kStringResource), ResourceId::of(3), 0x409, shared + "!");
  distinctOnly.put(ResourceId::of(kStringResource), ResourceId::of(4), 0x409, shared.substr(1));
  distinctOnly.put(ResourceId::of(5), ResourceId::of(102), 0x409, "");
  // The data parts cancel out. In both sections the blocks of 30, 13, 31 and 29 bytes start at 0,
  // 32, 48 and 80 from the start of the data and end at 109, and the empty leaf adds nothing. What
  // remains is 72 + 24 + 8 + 64 = 168 bytes of tables.
  const size_t tables = written.size() - writeResourceTree(distinctOnly, kResourcesAt).size();
  EXPECT_EQ(tables, 3u * (16 + 8) + 3u * 8 + 8 + 4u * 16);

  // Each leaf reads back with its own bytes and code page.
  EXPECT_EQ(readResourceTree(imageWithDirectory(written)), tree);
}

TEST(ResourceTree, PutReplacesALanguageAndRemoveTakesNamesAndEmptyTypes) {
  ResourceTree tree = handMadeTree();
  tree.put(ResourceId::of(kStringResource), ResourceId::of(1), 0x409, "new");
  tree.put(ResourceId::of(kStringResource), ResourceId::of(2), 0x409, "two");
  // The pointer leads into the tree, so it is used up before remove() shifts the names.
  const ResourceName* replaced = tree.findName(ResourceId::of(kStringResource), ResourceId::of(1));
  ASSERT_NE(replaced, nullptr);
  ASSERT_EQ(replaced->languages.size(), 1u);
  EXPECT_EQ(replaced->languages[0].data, "new");
  tree.remove(ResourceId::of(kStringResource), ResourceId::of(1));
  EXPECT_EQ(tree.findName(ResourceId::of(kStringResource), ResourceId::of(1)), nullptr);
  // Name 2 is still there, so the type has to survive the first removal; the second one empties
  // it.
  ASSERT_NE(tree.findType(ResourceId::of(kStringResource)), nullptr);
  tree.remove(ResourceId::of(kStringResource), ResourceId::of(2));
  EXPECT_EQ(tree.findType(ResourceId::of(kStringResource)), nullptr);
  EXPECT_TRUE(tree.types.empty());
}

TEST(ResourceTree, ADamagedDirectorySaysWhatIsWrong) {
  const std::string good = handMadeDirectory();
  // Useful offsets in the good bytes: 16 and 20 are the root entry's id and target, 44 the target
  // in the type's table, 68 the target in the name's table, 72 and 76 the data's address and size.
  auto patched = [&good](uint32_t offset, uint32_t value) {
    std::string bytes = good;
    put32(bytes, offset, value);
    return bytes;
  };
  std::string manyEntries = good;
  // 256 entries need 2048 bytes, more than the 512 to which the section's 91 bytes are padded in
  // the file.
  put16(manyEntries, 14, 0x100);
  // Offset 80 is the data entry's code page, which is 0 and so reads as a name of length 0. The
  // name itself is readable, which leaves the counts as the fault to be reported.
  std::string namedWithoutCount = patched(16, kTable | 80);
  std::string namedOutside = patched(16, kTable | 5000);
  // Here the counts agree with a named entry, so the offset of the name is the sole damage.
  put16(namedOutside, 12, 1);
  put16(namedOutside, 14, 0);
  const struct {
    std::string directory;
    const char* reason;
  } cases[] = {
      {manyEntries, "the entries of the root reach beyond the section"},
      {patched(20, kTable | 0), "the directory table of type 6 is reached twice"},
      {patched(44, kTable | 0), "the directory table of type 6, name 1 is reached twice"},
      {patched(20, 72), "type 6 holds data instead of names"},
      {patched(44, 72), "type 6, name 1 holds data instead of languages"},
      {patched(68, kTable | 24), "type 6, name 1, language 1033 is not a data entry"},
      {patched(20, kTable | 5000), "the directory table of type 6 lies outside the section"},
      {patched(68, 5000),
       "the data entry of type 6, name 1, language 1033 lies outside the section"},
      {patched(72, 0x9000),
       "the data of type 6, name 1, language 1033: 3 bytes at address 36864 "
       "lie outside the sections' file data"},
      {patched(76, 0x7FFFFFFF), "the data of the resources is larger than the image"},
      {patched(16, 0x10006), "an entry of the root has a number above 65535"},
      {namedWithoutCount, "the named and numbered entries of the root are mixed up"},
      {namedOutside, "a name in the root lies outside the section"},
  };
  for (const auto& c : cases) {
    // Reaching the line after the read means that nothing was thrown, which has to count as a
    // failure. Comparing the whole reason also checks the path to the damaged entry.
    try {
      readResourceTree(imageWithDirectory(c.directory));
      ADD_FAILURE() << "no error: " << c.reason;
    } catch (const FormatError& fault) {
      EXPECT_EQ(fault.reason(), c.reason);
    }
  }
}

TEST(ResourceTree, AnImageWithoutResourceDirectoryHasAnEmptyTree) {
  // resourceSection keeps its default of -1, so the image's resource directory stays zero.
  TestImage image;
  image.sections = {{".text", "code"}};
  EXPECT_TRUE(readResourceTree(PeImage(image.bytes())).types.empty());
}

}  // namespace
}  // namespace twpack
