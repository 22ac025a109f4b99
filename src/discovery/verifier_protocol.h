// The conversation with the verifier class: the command that asks a JVM
// for the system properties a descriptor names, and the reading of its
// answer. The verifier prints the marker line, then one line per property
// named on its command line, in order, with the property's value (the word
// null for a property that is not set).
#ifndef TW_DISCOVERY_VERIFIER_PROTOCOL_H_
#define TW_DISCOVERY_VERIFIER_PROTOCOL_H_

#include <vector>

#include "base/string.h"
#include "core/run_context.h"
#include "tags/tag_file.h"

namespace tw {

inline constexpr char kVerifierMarker[] = "1739021872";

// One line of JVM_PROPERTIES: a property name and the value it must have.
// A value ending in "..." asks only for the text before the dots as prefix;
// one written as ">=" and a version asks for at least that version.
struct ExpectedProperty {
  String name;
  String value;
};
using ExpectedProperties = std::vector<ExpectedProperty>;

// The name=value lines of the descriptor's JVM_PROPERTIES, both sides
// trimmed of blanks, tabs, CR and LF. A line without "=", or with nothing
// before it, is logged as a warning naming the descriptor's source and
// passed over: no property could be asked for. A ">=" value that is not
// followed by a version is logged as a warning too, and kept: it matches
// no JVM.
ExpectedProperties expectedProperties(RunContext& context, const TagFile& descriptor);

// The launch command that runs the verifier class with the JVM at home:
// the executable (home, separator, @JVM_EXE@) in double quotes, the class
// path function with the verifier's class path, @REQ_JAVA_ARGS@, the class
// name and the property names. A class path in double quotes gets its
// quotes doubled, as a string argument of the class path function needs.
// The home goes in as literalPath (LauncherException for a home with a
// double quote).
String verifierCommand(const String& home, const String& classPath, const String& className,
                       const ExpectedProperties& expected);

enum class VerifierAnswer {
  kMatches,   // the marker, then no line that differs
  kDiffers,   // the marker, then a value that does not match
  kNoMarker,  // no marker line at all
};

// Reads the captured output line by line (CR dropped, each line trimmed)
// and compares it with the expected properties. Lines before the marker
// are skipped; an answer that ends before every property had its line
// still matches. lastLine gets the last line read (for kNoMarker).
VerifierAnswer compareVerifierOutput(const String& output, const ExpectedProperties& expected,
                                     String& lastLine);

// The values of a complete answer: the count lines after the marker, read
// as compareVerifierOutput reads them. False when the marker is missing or
// the answer ends before count values.
bool verifierAnswerValues(const String& output, size_t count, std::vector<String>& values);

// Whether one reported value satisfies an expected one: equal; for an
// expected value ending in "..." beginning with the text before the dots;
// for ">=" and a version, a reported version at least as new, for "<=" one
// at most as new, for "<" one older (compared number by number, the old
// form 1.8 read as 8; see version_order.h).
bool propertyMatches(const String& reported, const String& expected);

}  // namespace tw

#endif  // TW_DISCOVERY_VERIFIER_PROTOCOL_H_
