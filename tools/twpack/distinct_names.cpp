#include "distinct_names.h"

#include <string>
#include <unordered_map>

namespace twpack {

namespace {

std::string folded(const tw::String& name) {
  std::string bytes = name.str();
  for (char& c : bytes) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return bytes;
}

}  // namespace

NameCheck checkNamesAndIds(const std::vector<tw::PackedFile>& files) {
  NameCheck check;
  std::unordered_map<std::string, size_t> names;
  std::unordered_map<int32_t, size_t> ids;
  names.reserve(files.size());
  ids.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const auto name = names.emplace(folded(files[i].name), i);
    const auto id = ids.emplace(files[i].id, i);
    // The file's id is reported when the file it shares it with comes
    // before the one whose name it takes.
    if (!id.second && (name.second || id.first->second < name.first->second)) {
      check.sharedIds.push_back({i, id.first->second});
    }
    if (!name.second) {
      check.clash = true;
      check.clashing = i;
      check.taken = name.first->second;
      return check;
    }
  }
  return check;
}

}  // namespace twpack
