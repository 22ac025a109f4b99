// What twpack app reads from a jar: whether it is a zip archive at all,
// and the Main-Class of its manifest.
#ifndef TW_TOOLS_TWPACK_JAR_FILE_H_
#define TW_TOOLS_TWPACK_JAR_FILE_H_

#include <string>

namespace twpack {

// The main section's Main-Class of the manifest (META-INF/MANIFEST.MF) in
// the jar whose bytes are given; empty when the jar has no manifest or the
// manifest names none. Throws FormatError (image/byte_io.h) when the bytes
// are no zip archive or the manifest cannot be read.
std::string jarMainClass(const std::string& jar);

// The Main-Class of a manifest's text: the name matched without regard to
// letter case, continuation lines (beginning with one blank) joined, only
// the main section (up to the first empty line) read.
std::string manifestMainClass(const std::string& manifest);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_JAR_FILE_H_
