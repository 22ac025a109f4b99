/*
 * Sets three tags in the caller's descriptor and then writes it to path; the tags must come first
 * for the file to carry them, and they remain changed even when the write throws.
 */
#include "jvm/matched_jvm_file.h"

#include "base/exceptions.h"
#include "core/write_failure.h"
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
  const sys::Result written = descriptor.write(path);
  if (!written.ok()) throw LauncherException(writeFailureMessage(path, written.code()));
}

}  // namespace tw
