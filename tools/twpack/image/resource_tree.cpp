/*
 * Turns the resource directory of a PE image into a sorted three-level tree and lays such a tree
 * out again as the bytes of a section. Reading walks the tables from offset 0 down to the data
 * entries, throws FormatError at the first damage it meets, and sorts the result. Writing runs in
 * two passes over a sorted copy: plan() fixes the offset of each part, then the put helpers fill a
 * zeroed buffer at those offsets. Both passes index by the same type, name and language positions,
 * so the tree must not change between them.
 */
#include "resource_tree.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "byte_io.h"

namespace twpack {

namespace {

const uint32_t kTableHeaderSize = 16;
const uint32_t kEntrySize = 8;
const uint32_t kDataEntrySize = 16;
// Marks two different things: in an entry's first field that the rest is the offset of a name
// string, in its second field that the rest is the offset of another table. Offsets therefore have
// 31 bits.
const uint32_t kHighBit = 0x80000000u;
const size_t kDataAlignment = 8;

// Three entries take 16 + 8 * 3 = 40 bytes.
uint32_t tableSize(size_t entries) {
  return kTableHeaderSize + kEntrySize * static_cast<uint32_t>(entries);
}

// Text for error messages: numbers stand bare, names in quotes. Units outside ASCII become '?', so
// a name starting with U+00C4 and going on with RGER shows as "?RGER".
std::string idText(const ResourceId& id) {
  if (!id.named) return std::to_string(id.number);
  std::string text = "\"";
  for (char16_t unit : id.name) text += unit < 0x80 ? static_cast<char>(unit) : '?';
  return text + "\"";
}

struct Entry {
  ResourceId id;
  bool table = false;  // the target is a directory table, not a data entry
  // An offset from the start of the directory, with the high bit already cleared.
  uint32_t target = 0;
};

// Reads the directory at the start of `directory` (the bytes from the
// resource directory's address to the end of its section) and the data its
// entries name. Every table and data entry may be reached only once, which
// bounds the work by the size of the section.
class TreeReader {
 public:
  // Keeps a reference to image, which must outlive the reader. The sets of seen offsets are not
  // reset, so a reader serves for one read(): a second would find the root table already seen.
  TreeReader(const PeImage& image, std::string directory)
      : image_(image), directory_(std::move(directory)) {}

  ResourceTree read() {
    // The depth is fixed by the three nested loops: entries of the first two levels must lead to
    // tables, entries of the third to data. The `where` texts grow with the depth, so an error
    // names the full path to the damaged entry.
    ResourceTree tree;
    std::vector<Entry> types = readTable(0, tree.header, "the root");
    for (const Entry& type : types) {
      const std::string typeWhere = "type " + idText(type.id);
      if (!type.table) throw FormatError(typeWhere + " holds data instead of names");
      ResourceType node{type.id, {}, {}};
      for (const Entry& name : readTable(type.target, node.header, typeWhere)) {
        const std::string nameWhere = typeWhere + ", name " + idText(name.id);
        if (!name.table) throw FormatError(nameWhere + " holds data instead of languages");
        ResourceName leaves{name.id, {}, {}};
        for (const Entry& language : readTable(name.target, leaves.header, nameWhere)) {
          const std::string where = nameWhere + ", language " + idText(language.id);
          // A leaf stores its language as a number, so a named language has no place in the tree
          // and is refused along with a fourth level of tables.
          if (language.table || language.id.named) {
            throw FormatError(where + " is not a data entry");
          }
          leaves.languages.push_back(readLeaf(language, where));
        }
        node.names.push_back(std::move(leaves));
      }
      tree.types.push_back(std::move(node));
    }
    return tree;
  }

 private:
  // Fills header through the reference and returns the entries in file order. Their targets are
  // not followed or checked here; the next readTable or readLeaf call does that.
  std::vector<Entry> readTable(uint32_t offset, DirectoryHeader& header, const std::string& where) {
    if (!seenTables_.insert(offset).second) {
      throw FormatError("the directory table of " + where + " is reached twice");
    }
    if (!fits(directory_, offset, kTableHeaderSize)) {
      throw FormatError("the directory table of " + where + " lies outside the section");
    }
    header.characteristics = get32(directory_, offset);
    header.timeDateStamp = get32(directory_, offset + 4);
    header.majorVersion = get16(directory_, offset + 8);
    header.minorVersion = get16(directory_, offset + 10);
    // The table has two counts, named entries first and numbered ones after them. The sum is kept
    // in 32 bits, as two 16-bit counts can add up to more than 65535.
    const uint32_t namedCount = get16(directory_, offset + 12);
    const uint32_t count = namedCount + get16(directory_, offset + 14);
    if (!fits(directory_, uint64_t{offset} + kTableHeaderSize, uint64_t{kEntrySize} * count)) {
      throw FormatError("the entries of " + where + " reach beyond the section");
    }
    std::vector<Entry> entries;
    std::set<ResourceId> ids;
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t at = uint64_t{offset} + kTableHeaderSize + uint64_t{kEntrySize} * i;
      const uint32_t nameField = get32(directory_, at);
      const uint32_t targetField = get32(directory_, at + 4);
      Entry entry;
      if ((nameField & kHighBit) != 0) {
        // The name is read before the check against the counts below, so a name outside the
        // section is reported as such even when the counts are wrong too.
        entry.id = ResourceId::called(readName(nameField & ~kHighBit, where));
      } else if (nameField > 0xFFFF) {
        throw FormatError("an entry of " + where + " has a number above 65535");
      } else {
        entry.id = ResourceId::of(static_cast<uint16_t>(nameField));
      }
      // With counts of 1 and 2, entry 0 must have a text and entries 1 and 2 must have numbers.
      if (entry.id.named != (i < namedCount)) {
        throw FormatError("the named and numbered entries of " + where + " are mixed up");
      }
      // Lookups in the tree stop at the first match, so a second entry with the same id could not
      // be reached through them.
      if (!ids.insert(entry.id).second) {
        throw FormatError(where + " names " + idText(entry.id) + " twice");
      }
      entry.table = (targetField & kHighBit) != 0;
      entry.target = targetField & ~kHighBit;
      entries.push_back(entry);
    }
    return entries;
  }

  // A name is a 16-bit count of units followed by the units, with no terminator: a count of 3
  // takes 2 + 6 bytes. The first bounds check has to come before the second, which already reads
  // the count.
  std::u16string readName(uint32_t offset, const std::string& where) {
    if (!fits(directory_, offset, 2) ||
        !fits(directory_, uint64_t{offset} + 2, uint64_t{get16(directory_, offset)} * 2)) {
      throw FormatError("a name in " + where + " lies outside the section");
    }
    std::u16string name;
    const uint16_t length = get16(directory_, offset);
    for (uint32_t i = 0; i < length; ++i) {
      name += static_cast<char16_t>(get16(directory_, uint64_t{offset} + 2 + 2 * i));
    }
    return name;
  }

  ResourceLeaf readLeaf(const Entry& entry, const std::string& where) {
    // Keyed by the offset of the data entry, not by the address of the data it names.
    if (!seenLeaves_.insert(entry.target).second) {
      throw FormatError("the data entry of " + where + " is shared with another resource");
    }
    if (!fits(directory_, entry.target, kDataEntrySize)) {
      throw FormatError("the data entry of " + where + " lies outside the section");
    }
    // Unlike the offsets in the tables, this is an address in the loaded image, so the data is
    // fetched through image_ and not from directory_.
    const uint32_t rva = get32(directory_, entry.target);
    const uint32_t size = get32(directory_, entry.target + 4);
    dataTotal_ += size;
    if (dataTotal_ > image_.bytes().size()) {
      throw FormatError("the data of the resources is larger than the image");
    }
    ResourceLeaf leaf;
    leaf.language = entry.id.number;
    leaf.codePage = get32(directory_, entry.target + 8);
    try {
      leaf.data = image_.read(rva, size);
    } catch (const FormatError& fault) {
      // Puts the resource's path in front of the image's own reason, since that reason knows just
      // the address and the size.
      throw FormatError("the data of " + where + ": " + fault.reason());
    }
    return leaf;
  }

  const PeImage& image_;
  std::string directory_;
  std::set<uint32_t> seenTables_;
  std::set<uint32_t> seenLeaves_;
  uint64_t dataTotal_ = 0;
};

template <typename Node>
void sortById(std::vector<Node>& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const Node& a, const Node& b) { return a.id < b.id; });
}

void sortTree(ResourceTree& tree) {
  sortById(tree.types);
  for (ResourceType& type : tree.types) {
    sortById(type.names);
    for (ResourceName& name : type.names) {
      std::stable_sort(
          name.languages.begin(), name.languages.end(),
          [](const ResourceLeaf& a, const ResourceLeaf& b) { return a.language < b.language; });
    }
  }
}

// A linear search that returns end() when nothing matches. It compares for equality and so does
// not need the nodes to be sorted.
template <typename Node>
typename std::vector<Node>::iterator findById(std::vector<Node>& nodes, const ResourceId& id) {
  return std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.id == id; });
}

// Where each part of a written section lies, computed before any byte is
// written because the tables point forward.
struct SectionPlan {
  std::vector<uint32_t> typeTables;
  std::vector<std::vector<uint32_t>> nameTables;
  std::vector<std::vector<uint32_t>> dataEntries;  // the first of each name's languages
  std::vector<uint32_t> typeNames;
  std::vector<std::vector<uint32_t>> nameNames;
  std::vector<std::vector<std::vector<uint32_t>>> data;
  uint64_t size = 0;
};

SectionPlan plan(const ResourceTree& tree) {
  SectionPlan plan;
  // One cursor runs through the whole section. For one type with one name and one language holding
  // 3 bytes, the root takes 0 to 24, the type table starts at 24, the name table at 48, the data
  // entry at 72 and the data at 88, which gives a size of 91.
  uint64_t at = tableSize(tree.types.size());
  for (const ResourceType& type : tree.types) {
    plan.typeTables.push_back(static_cast<uint32_t>(at));
    at += tableSize(type.names.size());
  }
  for (const ResourceType& type : tree.types) {
    plan.nameTables.emplace_back();
    for (const ResourceName& name : type.names) {
      plan.nameTables.back().push_back(static_cast<uint32_t>(at));
      at += tableSize(name.languages.size());
    }
  }
  for (const ResourceType& type : tree.types) {
    plan.dataEntries.emplace_back();
    for (const ResourceName& name : type.names) {
      plan.dataEntries.back().push_back(static_cast<uint32_t>(at));
      at += uint64_t{kDataEntrySize} * name.languages.size();
    }
  }
  // Reserves room for a name by moving the cursor: four units take 2 + 2 * 4 = 10 bytes. The
  // tables and data entries before the strings have sizes divisible by 8 and each string an even
  // size, so the strings start at even offsets.
  auto stringAt = [&at](const ResourceId& id) -> uint32_t {
    if (!id.named) return 0;
    const uint64_t offset = at;
    at += 2 + 2 * uint64_t{id.name.size()};
    return static_cast<uint32_t>(offset);
  };
  for (const ResourceType& type : tree.types) {
    plan.typeNames.push_back(stringAt(type.id));
    plan.nameNames.emplace_back();
    for (const ResourceName& name : type.names) plan.nameNames.back().push_back(stringAt(name.id));
  }
  // Leaves with the same bytes (a text table kept under several language
  // ids, say) share one copy: each keeps its own data entry, and the
  // entries point to the same data.
  std::map<std::string_view, uint32_t> stored;
  for (const ResourceType& type : tree.types) {
    plan.data.emplace_back();
    for (const ResourceName& name : type.names) {
      plan.data.back().emplace_back();
      for (const ResourceLeaf& leaf : name.languages) {
        auto [copy, added] = stored.emplace(leaf.data, 0);
        if (added) {
          // The cursor itself moves up, not just the leaf's offset. An empty leaf at the very end
          // therefore lies at the section's size and not beyond it, which the later out.replace
          // needs.
          at = alignUp(at, kDataAlignment);
          copy->second = static_cast<uint32_t>(at);
          at += leaf.data.size();
        }
        plan.data.back().back().push_back(copy->second);
      }
    }
  }
  // Offsets were cut to 32 bits on the way, but the cursor has 64, so a layout that is too large
  // is caught here before any cut offset is used. The limit also keeps the high bit of each offset
  // free for the flag.
  if (at > 0x7FFFFFFF) throw FormatError("the resources would take more than 2 GiB");
  plan.size = at;
  return plan;
}

void putTableHeader(std::string& out, uint32_t at, const DirectoryHeader& header,
                    uint16_t namedCount, uint16_t numberCount) {
  put32(out, at, header.characteristics);
  put32(out, at + 4, header.timeDateStamp);
  put16(out, at + 8, header.majorVersion);
  put16(out, at + 10, header.minorVersion);
  put16(out, at + 12, namedCount);
  put16(out, at + 14, numberCount);
}

// Writes a table with its entries. ids, names and targets run parallel, and names[i] is looked at
// just for named ids. The ids must already have the named ones first, because the header gives
// counts alone and a reader tells the two groups apart by position.
void putTable(std::string& out, uint32_t at, const DirectoryHeader& header,
              const std::vector<ResourceId>& ids, const std::vector<uint32_t>& names,
              const std::vector<uint32_t>& targets, bool targetsAreTables) {
  uint16_t named = 0;
  for (const ResourceId& id : ids) named += id.named ? 1 : 0;
  putTableHeader(out, at, header, named, static_cast<uint16_t>(ids.size() - named));
  for (size_t i = 0; i < ids.size(); ++i) {
    const uint32_t entry = at + kTableHeaderSize + kEntrySize * static_cast<uint32_t>(i);
    put32(out, entry, ids[i].named ? (kHighBit | names[i]) : ids[i].number);
    put32(out, entry + 4, targetsAreTables ? (kHighBit | targets[i]) : targets[i]);
  }
}

// Works for types and names. Leaves carry a bare language number, so writeResourceTree builds
// their ids itself.
template <typename Node>
std::vector<ResourceId> idsOf(const std::vector<Node>& nodes) {
  std::vector<ResourceId> ids;
  for (const Node& node : nodes) ids.push_back(node.id);
  return ids;
}

void putName(std::string& out, uint32_t at, const ResourceId& id) {
  if (!id.named) return;
  put16(out, at, static_cast<uint16_t>(id.name.size()));
  for (size_t i = 0; i < id.name.size(); ++i) put16(out, at + 2 + 2 * i, id.name[i]);
}

}  // namespace

bool ResourceId::operator<(const ResourceId& other) const {
  // When just one side is named, that side comes first, so the answer is whether this one is it.
  if (named != other.named) return named;
  return named ? name < other.name : number < other.number;
}

const ResourceType* ResourceTree::findType(const ResourceId& type) const {
  for (const ResourceType& node : types) {
    if (node.id == type) return &node;
  }
  return nullptr;
}

const ResourceName* ResourceTree::findName(const ResourceId& type, const ResourceId& name) const {
  const ResourceType* node = findType(type);
  if (!node) return nullptr;
  for (const ResourceName& entry : node->names) {
    if (entry.id == name) return &entry;
  }
  return nullptr;
}

// New nodes start with zeroed header fields and code page 0; replacing a leaf's data keeps its
// code page. Pointers from findType or findName must not be used after this, since adding and
// sorting move the nodes.
void ResourceTree::put(const ResourceId& type, const ResourceId& name, uint16_t language,
                       std::string data) {
  auto typeNode = findById(types, type);
  if (typeNode == types.end()) {
    types.push_back({type, {}, {}});
    // push_back may have moved the vector's storage, so the iterator is taken afresh.
    typeNode = types.end() - 1;
  }
  auto nameNode = findById(typeNode->names, name);
  if (nameNode == typeNode->names.end()) {
    typeNode->names.push_back({name, {}, {}});
    nameNode = typeNode->names.end() - 1;
  }
  auto leaf = std::find_if(nameNode->languages.begin(), nameNode->languages.end(),
                           [&](const ResourceLeaf& l) { return l.language == language; });
  if (leaf == nameNode->languages.end()) {
    nameNode->languages.push_back({language, std::move(data), 0});
  } else {
    leaf->data = std::move(data);
  }
  sortTree(*this);
}

void ResourceTree::remove(const ResourceId& type, const ResourceId& name) {
  auto typeNode = findById(types, type);
  // An unknown type or name is no error. The type is erased last, because nameNode and the
  // emptiness check refer to its names.
  if (typeNode == types.end()) return;
  auto nameNode = findById(typeNode->names, name);
  if (nameNode != typeNode->names.end()) typeNode->names.erase(nameNode);
  if (typeNode->names.empty()) types.erase(typeNode);
}

void ResourceTree::removeType(const ResourceId& type) {
  auto typeNode = findById(types, type);
  if (typeNode != types.end()) types.erase(typeNode);
}

ResourceTree readResourceTree(const PeImage& image) {
  const DataDirectory directory = image.directory(kResourceDirectory);
  // The directory's address alone decides; its size field is not consulted, and the reader gets
  // the bytes up to the end of the section.
  if (directory.rva == 0) return {};
  ResourceTree tree = TreeReader(image, image.bytesFrom(directory.rva)).read();
  // The reader insists on names before numbers but not on order within each group, so sorting
  // gives the tree the order that its declaration promises.
  sortTree(tree);
  return tree;
}

std::string writeResourceTree(const ResourceTree& input, uint32_t rva) {
  // The vectors of a tree are public and a caller may have left them unsorted, so the order is
  // restored in a copy.
  ResourceTree tree = input;
  sortTree(tree);
  const SectionPlan where = plan(tree);
  // Data entries hold rva plus an offset in 32 bits; this keeps that sum from wrapping.
  if (uint64_t{rva} + where.size > 0xFFFFFFFFu) {
    throw FormatError("the resources would lie beyond 4 GiB in memory");
  }
  // The zero fill matters: the last four bytes of each data entry and the gaps before aligned data
  // are not written later.
  std::string out(static_cast<size_t>(where.size), '\0');
  putTable(out, 0, tree.header, idsOf(tree.types), where.typeNames, where.typeTables, true);
  for (size_t t = 0; t < tree.types.size(); ++t) {
    const ResourceType& type = tree.types[t];
    putName(out, where.typeNames[t], type.id);
    putTable(out, where.typeTables[t], type.header, idsOf(type.names), where.nameNames[t],
             where.nameTables[t], true);
    for (size_t n = 0; n < type.names.size(); ++n) {
      const ResourceName& name = type.names[n];
      putName(out, where.nameNames[t][n], name.id);
      std::vector<uint32_t> entries;
      for (size_t l = 0; l < name.languages.size(); ++l) {
        const ResourceLeaf& leaf = name.languages[l];
        const uint32_t entry = where.dataEntries[t][n] + kDataEntrySize * static_cast<uint32_t>(l);
        const uint32_t data = where.data[t][n][l];
        entries.push_back(entry);
        put32(out, entry, rva + data);
        put32(out, entry + 4, static_cast<uint32_t>(leaf.data.size()));
        put32(out, entry + 8, leaf.codePage);
        // Replaces as many bytes as it writes, so the buffer keeps its size and the planned
        // offsets hold. Leaves that share a copy write the same bytes to the same place again.
        out.replace(data, leaf.data.size(), leaf.data);
      }
      std::vector<ResourceId> languages;
      for (const ResourceLeaf& leaf : name.languages)
        languages.push_back(ResourceId::of(leaf.language));
      // Language ids are numbers, so putTable does not look at these; they just keep the lists
      // parallel.
      const std::vector<uint32_t> noNames(languages.size(), 0);
      putTable(out, where.nameTables[t][n], name.header, languages, noNames, entries, false);
    }
  }
  return out;
}

}  // namespace twpack
