// Descriptors of the JVM tests, parsed from text as a launcher file's
// embedded descriptor is.
#ifndef TW_JVM_TESTING_DESCRIPTOR_TEXT_H_
#define TW_JVM_TESTING_DESCRIPTOR_TEXT_H_

#include <string>

#include "tags/tag_file.h"

namespace tw::testing_support {

inline void parseDescriptor(TagFile& tags, const std::string& text) {
  MemoryReader stream{String(text)};
  tags.parse(stream, "test.jvm", 0, -1);
}

}  // namespace tw::testing_support

#endif  // TW_JVM_TESTING_DESCRIPTOR_TEXT_H_
