// The packer's check that every file of a payload can be told apart: by its
// name, which extraction writes into one directory, and by its id, which
// the instructions and lookups use. One pass over the files with a table of
// the names (letter case folded) and ids seen so far.
#ifndef TW_TWPACK_DISTINCT_NAMES_H_
#define TW_TWPACK_DISTINCT_NAMES_H_

#include <cstddef>
#include <vector>

#include "payload/payload_writer.h"

namespace twpack {

// A file whose id an earlier file has: lookups by that id find the earlier.
struct SharedId {
  size_t file;
  size_t first;  // the first file with that id
};

struct NameCheck {
  // In file order, up to the clash when there is one.
  std::vector<SharedId> sharedIds;
  bool clash = false;
  size_t clashing = 0;  // the first file whose name an earlier one has
  size_t taken = 0;     // that earlier file
};

// Finds the first file whose name equals an earlier one's when ASCII
// letter case is ignored (Windows ignores it in file names), and the files
// before it that share an id with an earlier file.
NameCheck checkNamesAndIds(const std::vector<tw::PackedFile>& files);

}  // namespace twpack

#endif  // TW_TWPACK_DISTINCT_NAMES_H_
