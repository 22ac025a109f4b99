/*
 * Turns a descriptor's tags and the lines of two files beside the launcher into text for a Java
 * command line. Values have their variables expanded through the JvmFile first, and the pieces are
 * then joined with single blanks. Property lines are quoted into single arguments, whereas option
 * lines are joined as they stand.
 */
#include "launch/java_options.h"

#include "base/string_list.h"
#include "launch/sibling_files.h"
#include "platform/command_line.h"

namespace tw {

namespace {

void appendOption(String& options, const String& option) {
  // Skipping empty options keeps two blanks from meeting; the separator goes in only once
  // something precedes it.
  if (option.empty()) return;
  if (!options.empty()) options.append(' ');
  options.append(option);
}

// The option as one argument of the command line: quoted when a blank, a
// tab or a double quote would split or change it, as it is otherwise.
String oneArgument(const String& option) {
  if (option.findFirstOf(" \t\n\v\"") == String::npos) return option;
  return sys::quoteArgument(option);
}

}  // namespace

String systemProperty(JvmFile& jvm, const String& name, const String& value) {
  const TagFile& descriptor = jvm.descriptor();
  return descriptor.value("SYSTEM", 0) + name + descriptor.value("SYSTEM_SEPARATOR", 0) +
         jvm.expandVariables(value);
}

String runtimeSystemProperties(const RunSettings& settings, JvmFile& jvm) {
  StringList lines;
  readTrimmedLines(siblingFile(settings, ".sp"), lines);
  String options;
  for (int32_t i = 0; i < lines.count(); ++i) {
    const String& line = lines.at(i);
    // Only the first "=" splits, so a=b=c gives the name a and the value b=c. Quoting comes last
    // and thus sees blanks that expansion brought in.
    const uint32_t equals = line.find('=');
    if (equals == String::npos) continue;
    appendOption(options,
                 oneArgument(systemProperty(jvm, line.substr(0, equals), line.substr(equals + 1))));
  }
  return options;
}

String runtimeJavaArgs(const RunSettings& settings, JvmFile& jvm) {
  StringList lines;
  readTrimmedLines(siblingFile(settings, ".ja"), lines);
  String options;
  for (int32_t i = 0; i < lines.count(); ++i)
    appendOption(options, jvm.expandVariables(lines.at(i)));
  // The blank is added even when no line came before, so the result can begin with one.
  const String required = jvm.descriptor().value("REQ_JAVA_ARGS", 0);
  if (!required.empty()) options.append(" ").append(required);
  return options;
}

}  // namespace tw
