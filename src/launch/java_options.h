// Java options written for a JVM as its descriptor says: system properties
// (SYSTEM, SYSTEM_SEPARATOR), the properties of the launcher's .sp file and
// the options of its .ja file with the descriptor's REQ_JAVA_ARGS.
#ifndef TW_LAUNCH_JAVA_OPTIONS_H_
#define TW_LAUNCH_JAVA_OPTIONS_H_

#include "base/string.h"
#include "core/run_settings.h"
#include "jvm/jvm_file.h"

namespace tw {

// SYSTEM + name + SYSTEM_SEPARATOR + value with its @NAME@ variables
// expanded; with "-D" and "=", ("a.b", "x") gives -Da.b=x.
String systemProperty(JvmFile& jvm, const String& name, const String& value);

// systemProperty of every name=value line of the .sp file, blank-separated,
// each one argument of the command line: one that holds a blank, a tab or
// a double quote is quoted, so that the value arrives exactly as written.
String runtimeSystemProperties(const RunSettings& settings, JvmFile& jvm);

// The non-empty lines of the .ja file with their variables expanded,
// blank-separated, then a blank and REQ_JAVA_ARGS when it is not empty.
String runtimeJavaArgs(const RunSettings& settings, JvmFile& jvm);

}  // namespace tw

#endif  // TW_LAUNCH_JAVA_OPTIONS_H_
