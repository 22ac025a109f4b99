/*
 * Gathers a class path as one string and delivers it either as command text or as an environment
 * variable. buildClasspath reads the current JVM's descriptor and the run's settings and adds its
 * sources one after another through appendClasspath, so a source that yields nothing leaves no
 * stray separator. The finished string goes to classpathText, which decides where it ends up. A
 * script without the application's class path takes a short way with two of the sources.
 */
#include "launch/classpath.h"

#include "core/log.h"
#include "core/run_context.h"
#include "files/temp_area.h"
#include "launch/sibling_files.h"
#include "payload/extraction.h"
#include "payload/file_layout.h"
#include "tags/tag_text.h"

namespace tw {

namespace {

String quoted(const String& text) { return "\"" + text + "\""; }

// The text of a CP call for the class path gathered: the CLASSPATH tag and
// the class path, or nothing when it goes into an environment variable.
String classpathText(LaunchScript& script, const TagFile& descriptor, const String& classpath,
                     bool useEnvironment) {
  if (!useEnvironment) {
    // Without an entry, CLASSPATH ("-cp ") would take the next word.
    return classpath.empty() ? classpath : descriptor.value("CLASSPATH", 0) + classpath;
  }
  const String variable = descriptor.value("CP_ENV_VAR", 0);
  if (variable.empty()) {
    logMessage(
        script.context(),
        "If USE_CP_ENV_VAR is set to 1 in the jvm file, then the jvm file should also define "
        "CP_ENV_VAR.",
        kLogError);
  } else {
    // The change is handed to the script instead of being made here, so that a command that fails
    // later in its build leaves the environment as it was.
    script.setEnvironmentAfterBuild(variable, classpath,
                                    "Set env var " + variable + " to " + classpath + "\n");
  }
  return String();
}

}  // namespace

void appendClasspath(const TagFile& descriptor, String& classpath, const String& entry) {
  if (entry.empty()) return;
  if (!classpath.empty()) classpath.append(descriptor.value("CLASSPATH_SEPARATOR", 0));
  classpath.append(entry);
}

void addClasspathEntry(const TagFile& descriptor, String& classpath, const String& entry) {
  if (entry.empty()) return;
  // An entry of blanks alone passes the test above and becomes empty here, where appendClasspath
  // drops it.
  appendClasspath(descriptor, classpath, trimBlanks(entry));
}

String readClasspathFile(const TagFile& descriptor, const String& path) {
  StringList lines;
  String classpath;
  // A file that cannot be read is no error here: buildClasspath passes the empty result to
  // appendClasspath, which skips it.
  if (!readTrimmedLines(path, lines)) return classpath;
  for (int32_t i = 0; i < lines.count(); ++i) appendClasspath(descriptor, classpath, lines.at(i));
  return classpath;
}

String embeddedClasspathArchives(const LaunchScript& script, const TagFile& descriptor,
                                 bool quote) {
  String classpath;
  // Tested before newTempDir, so a script without embedded archives leaves no directory behind; a
  // missing payload is noticed after it.
  if (!script.includeEmbeddedArchives()) return classpath;
  const String directory = newTempDir(script.context());
  const FileIndex* payload = script.payload();
  if (!payload) return classpath;
  for (int32_t i = 0; i < payload->entryCount(); ++i) {
    const FileIndexEntry* entry = payload->entryAt(i);
    if (!entry || entry->type() != kClasspathArchive) continue;
    const String path =
        literalPath(extractEntry(script.context(), *entry, directory, TargetDirectory::kRunOwn));
    appendClasspath(descriptor, classpath, quote ? quoted(path) : path);
  }
  return classpath;
}

String buildClasspath(LaunchScript& script, const StringList& arguments) {
  const TagFile& descriptor = script.currentJvm().descriptor();
  // Any value but exactly 1, such as true or yes, leaves the class path on the command line.
  const bool useEnvironment = descriptor.value("USE_CP_ENV_VAR", 0) == "1";
  // Quotes keep entries with blanks together on a command line; in a
  // variable they would be taken as part of the path.
  auto unquoted = [useEnvironment](String entry) {
    if (useEnvironment) stripQuotes(entry);
    return entry;
  };

  // An empty element would stand for the working directory, the
  // launcher's folder, whose classes would then run: an empty -cp:p or
  // -cp:a adds nothing.
  auto addOptionEntry = [&descriptor](String& classpath, const String& value) {
    // The blank test must see the bare value, since quotes around blanks are not empty. Quoting
    // before the trim keeps the value's own blanks: " p.jar " is added with them inside the
    // quotes.
    if (!trimBlanks(value).empty()) addClasspathEntry(descriptor, classpath, quoted(value));
  };

  const RunSettings& settings = script.context().settings;
  String classpath;
  if (!script.applicationClasspath()) {
    appendClasspath(descriptor, classpath, descriptor.value("JVM_CLASSPATH", 0));
    for (int32_t i = 0; i < arguments.count(); ++i) {
      appendClasspath(descriptor, classpath, unquoted(arguments.at(i)));
    }
    return classpathText(script, descriptor, classpath, useEnvironment);
  }
  addOptionEntry(classpath, settings.classpathPrepend);
  appendClasspath(descriptor, classpath,
                  readClasspathFile(descriptor, siblingFile(settings, ".cp1")));
  appendClasspath(descriptor, classpath, descriptor.value("JVM_CLASSPATH", 0));
  appendClasspath(descriptor, classpath,
                  readClasspathFile(descriptor, siblingFile(settings, ".cp")));
  for (int32_t i = 0; i < arguments.count(); ++i) {
    appendClasspath(descriptor, classpath, unquoted(arguments.at(i)));
  }
  // ARCHIVE may itself contain function calls, which are expanded here; quotes around the result
  // come off for a variable.
  appendClasspath(descriptor, classpath, unquoted(script.expand(script.archive(), '%')));
  appendClasspath(descriptor, classpath,
                  embeddedClasspathArchives(script, descriptor, !useEnvironment));
  appendClasspath(descriptor, classpath,
                  readClasspathFile(descriptor, siblingFile(settings, ".cp2")));
  addOptionEntry(classpath, settings.classpathAppend);
  return classpathText(script, descriptor, classpath, useEnvironment);
}

}  // namespace tw
