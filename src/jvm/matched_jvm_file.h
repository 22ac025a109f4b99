// The matched-JVM file: the descriptor of a JVM that passed its check, with
// JVM_HOME (the JVM's home), JVM_FILE (the file's own path) and JVM_TEMP
// (whether the JVM travels with the launcher's media) set. The JVM search,
// the search actions and the JVM installation write it; LAUNCH reads it
// back as an ordinary descriptor, whose launch script reaches the three
// tags as @JVM_HOME@, @JVM_FILE@ and @JVM_TEMP@.
#ifndef TW_JVM_MATCHED_JVM_FILE_H_
#define TW_JVM_MATCHED_JVM_FILE_H_

#include "base/string.h"
#include "tags/tag_file.h"

namespace tw {

// Sets JVM_HOME to home, JVM_FILE to path and JVM_TEMP to "1" or "0" in
// descriptor (each replacing its value in place or added at the end; they
// stay set) and writes descriptor to path as TagFile::write does. A write
// that fails throws LauncherException with the message of
// core/write_failure.h: a file cut short would launch another program.
void writeMatchedJvmFile(TagFile& descriptor, const String& home, const String& path,
                         bool temporary);

}  // namespace tw

#endif  // TW_JVM_MATCHED_JVM_FILE_H_
