// The list of strings, and the shared empty string that it answers for an
// index outside the list.
#ifndef TW_BASE_STRING_LIST_H_
#define TW_BASE_STRING_LIST_H_

#include <cstdint>
#include <memory>

#include "base/owning_list.h"
#include "base/string.h"

namespace tw {

// The one process-wide empty String.
extern const String emptyString;

class StringList : public OwningList<String> {
 public:
  using OwningList<String>::append;

  // Appends a copy of text.
  void append(const String& text) { append(std::make_unique<String>(text)); }

  // The string at index, or emptyString outside the list.
  const String& at(int32_t index) const {
    const String* text = get(index);
    return text ? *text : emptyString;
  }

  // The last string, or emptyString when the list is empty.
  const String& last() const { return at(count() - 1); }
};

// The pieces of text between separators, in order and empty ones
// included: "a;;b" gives "a", "", "b"; an empty text gives one empty piece.
StringList splitAt(const String& text, char separator);

}  // namespace tw

#endif  // TW_BASE_STRING_LIST_H_
