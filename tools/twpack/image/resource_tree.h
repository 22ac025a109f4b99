// The resources of a program image as a tree of three levels, the way the
// Windows loader finds them: type, name, language. Each leaf holds its data.
// The tree is read from an image's resource directory and written as a new
// resource section.
#ifndef TW_TOOLS_TWPACK_IMAGE_RESOURCE_TREE_H_
#define TW_TOOLS_TWPACK_IMAGE_RESOURCE_TREE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "pe_image.h"

namespace twpack {

// Resource types the packer works with.
inline constexpr uint16_t kIconResource = 3;
inline constexpr uint16_t kStringResource = 6;
inline constexpr uint16_t kIconGroupResource = 14;
inline constexpr uint16_t kVersionResource = 16;
inline constexpr uint16_t kManifestResource = 24;

// A type or a name: a number, or a text.
struct ResourceId {
  bool named = false;
  uint16_t number = 0;
  std::u16string name;

  static ResourceId of(uint16_t number) { return {false, number, {}}; }
  static ResourceId called(std::u16string name) { return {true, 0, std::move(name)}; }
  bool operator==(const ResourceId& other) const {
    return named == other.named && number == other.number && name == other.name;
  }
  // The order of a resource directory: names first, by their 16-bit units,
  // then numbers.
  bool operator<(const ResourceId& other) const;
};

// The header fields of a directory table, kept as they were read.
struct DirectoryHeader {
  uint32_t characteristics = 0;
  uint32_t timeDateStamp = 0;
  uint16_t majorVersion = 0;
  uint16_t minorVersion = 0;
  bool operator==(const DirectoryHeader&) const = default;
};

struct ResourceLeaf {
  uint16_t language = 0;
  std::string data;
  uint32_t codePage = 0;
  bool operator==(const ResourceLeaf&) const = default;
};

struct ResourceName {
  ResourceId id;
  DirectoryHeader header;
  std::vector<ResourceLeaf> languages;  // by language number
  bool operator==(const ResourceName&) const = default;
};

struct ResourceType {
  ResourceId id;
  DirectoryHeader header;
  std::vector<ResourceName> names;  // in directory order
  bool operator==(const ResourceType&) const = default;
};

class ResourceTree {
 public:
  DirectoryHeader header;
  std::vector<ResourceType> types;  // in directory order

  bool operator==(const ResourceTree&) const = default;

  const ResourceType* findType(const ResourceId& type) const;
  const ResourceName* findName(const ResourceId& type, const ResourceId& name) const;

  // Sets the data of one leaf, replacing that language of the name or
  // adding it; types, names and languages stay in directory order.
  void put(const ResourceId& type, const ResourceId& name, uint16_t language, std::string data);
  // Removes a name with all its languages, and the type once it is empty.
  void remove(const ResourceId& type, const ResourceId& name);
  void removeType(const ResourceId& type);
};

// Reads the tree of image's resource directory; an image without one has an
// empty tree. Throws FormatError saying what is damaged.
ResourceTree readResourceTree(const PeImage& image);

// The bytes of a resource section holding tree, for the address rva at which
// the section will lie: the directory tables, the data entries, the name
// strings, then the data on 8-byte boundaries. Leaves with identical bytes
// share one copy of them, so each distinct block is stored once.
std::string writeResourceTree(const ResourceTree& tree, uint32_t rva);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_IMAGE_RESOURCE_TREE_H_
