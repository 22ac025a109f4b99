// Which Java release a JVM holds, as far as the launcher can tell without
// running it: the java.version it reported to the verifier during the run,
// or else the JAVA_VERSION line of the release file in its home.
#ifndef TW_LAUNCH_JAVA_VERSION_H_
#define TW_LAUNCH_JAVA_VERSION_H_

#include <cstdint>

#include "base/string.h"
#include "core/run_context.h"

namespace tw {

// The feature release of a version text: the old form 1.N gives N
// ("1.8.0_292" is 8), any other its first number ("11.0.2" is 11, "21-ea"
// 21, "9" 9); 0 when the text does not begin with a number.
int32_t javaFeatureRelease(const String& version);

// The java.version the JVM at home reported to the verifier during the run
// (ReportedJavaVersions), else the value of JAVA_VERSION="..." in
// home/release; empty when neither says.
String knownJavaVersion(const RunContext& context, const String& home);

}  // namespace tw

#endif  // TW_LAUNCH_JAVA_VERSION_H_
