#include "jvm/matched_jvm_file.h"

#include "jvm/jvm_file.h"

namespace tw {

namespace {

const char kJvmTempTag[] = "JVM_TEMP";

}  // namespace

void writeMatchedJvmFile(TagFile& descriptor, const String& home, const String& path,
                         bool temporary) {
  descriptor.setValue(kJvmHomeTag, home);
  descriptor.setValue(kJvmFileTag, path);
  descriptor.setBoolValue(kJvmTempTag, temporary);
  descriptor.write(path);
}

}  // namespace tw
