// The class path of the CP function, gathered from nine sources in order,
// and its pieces. The descriptor is that of the JVM whose command is being
// built: it says how entries are separated (CLASSPATH_SEPARATOR), what
// introduces the class path (CLASSPATH), which entries the JVM always
// needs (JVM_CLASSPATH), and whether the class path goes into an
// environment variable instead (USE_CP_ENV_VAR "1", CP_ENV_VAR).
#ifndef TW_LAUNCH_CLASSPATH_H_
#define TW_LAUNCH_CLASSPATH_H_

#include "base/string.h"
#include "base/string_list.h"
#include "launch/launch_script.h"
#include "tags/tag_file.h"

namespace tw {

// The text that replaces a CP call with these arguments: the CLASSPATH
// tag and the class path, or nothing when the class path goes into an
// environment variable (set once the command is built). A script without
// the application's class path (the verification's) gathers only
// JVM_CLASSPATH and the arguments.
String buildClasspath(LaunchScript& script, const StringList& arguments);

// Appends entry, after the separator when classpath is not empty; an
// empty entry adds nothing.
void appendClasspath(const TagFile& descriptor, String& classpath, const String& entry);

// appendClasspath of entry trimmed of blanks, tabs, CR and LF.
void addClasspathEntry(const TagFile& descriptor, String& classpath, const String& entry);

// The lines of a file as class path entries; empty when it cannot be read.
String readClasspathFile(const TagFile& descriptor, const String& path);

// Extracts the payload's class path archives into a new temporary
// directory (made even when there are none) and returns their paths as a
// class path, each between double quotes when quote is set. Empty, and no
// directory, when the script does not include embedded archives.
String embeddedClasspathArchives(const LaunchScript& script, const TagFile& descriptor, bool quote);

}  // namespace tw

#endif  // TW_LAUNCH_CLASSPATH_H_
