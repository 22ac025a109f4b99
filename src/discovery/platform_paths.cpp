/*
 * Turns JAVA_HOME and PATH into an ordered list of homes without duplicates. JAVA_HOME is
 * unquoted, trimmed and taken as it stands, while each PATH entry must be absolute and hold a java
 * file, whose links are resolved before the home is derived from it. Both sources share one record
 * of the homes seen, so the earlier source gives a home its origin. Entries that cannot be used
 * are logged or passed over, and the walk goes on.
 */
#include "discovery/platform_paths.h"

#include "base/paths.h"
#include "core/log.h"
#include "core/message_text.h"
#include "discovery/tried_homes.h"

namespace tw {

namespace {

constexpr bool kWindows = kPathSeparator == '\\';
constexpr char kListSeparator = kWindows ? ';' : ':';
constexpr const char* kJavaExecutable = kWindows ? "java.exe" : "java";
constexpr char kBlanks[] = " \t";

String trimmedOfBlanks(const String& text) {
  // Text of blanks alone has no first character to keep and gives an empty string, which callers
  // take as no entry.
  const uint32_t first = text.findFirstNotOf(kBlanks);
  if (first == String::npos) return String();
  return text.substr(first, text.findLastNotOf(kBlanks) - first + 1);
}

String withoutQuotes(const String& text) {
  String result;
  for (uint32_t i = 0; i < text.length(); ++i) {
    if (text[i] != '"') result.append(text[i]);
  }
  return result;
}

// "C:\...", "\\server\..." and "\..." on Windows; "/..." on Linux. A
// relative entry (or JAVA_HOME) would make the launcher run whatever java
// lies below its current directory.
bool isAbsolute(const String& path) {
  if (path.empty()) return false;
  if (path[0] == kPathSeparator) return true;
  // "C:jdk" is refused because it depends on the current directory of drive C; "C:\jdk" and
  // "C:/jdk" pass.
  return kWindows && path.length() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// The home of the java in directory, if there is one.
bool javaHomeIn(RunContext& context, Machine& machine, const String& directory, String& home) {
  const String executable = joinPath(directory, kJavaExecutable);
  uint32_t attributes = 0;
  const sys::Result found = machine.fileAttributes(executable, attributes);
  if (!found.ok()) {
    const uint32_t error = found.code();
    // A PATH folder without java is the normal case and stays silent; only other errors, such as
    // denied access, are worth a warning.
    if (error != sys::kErrorFileNotFound && error != sys::kErrorPathNotFound) {
      logMessage(context,
                 "Unable to look for " + String(kJavaExecutable) + " in the PATH entry " +
                     directory + ": " + systemErrorText(error),
                 kLogWarning);
    }
    return false;
  }
  // A folder that happens to be named java is not an executable.
  if (attributes & sys::kAttributeDirectory) return false;
  String resolved;
  const sys::Result resolution = machine.resolveLinks(executable, resolved);
  if (!resolution.ok()) {
    logMessage(context,
               executable + " in PATH is a broken link: " + systemErrorText(resolution.code()),
               kLogWarning);
    return false;
  }
  // The first step drops the file name and the second its folder: /opt/jdk/bin/java gives
  // /opt/jdk.
  home = directoryOf(directoryOf(resolved));
  return !home.empty();
}

}  // namespace

std::vector<String> pathEntries(const String& path) {
  std::vector<String> entries;
  String entry;
  bool quoted = false;
  // The index runs one past the last character, so the final entry is stored although no separator
  // follows it.
  for (uint32_t i = 0; i <= path.length(); ++i) {
    const bool end = i == path.length();
    // An unclosed quote makes the rest of the value one entry. The quotes stay in entry until
    // withoutQuotes removes them.
    if (!end && path[i] == '"') quoted = !quoted;
    if (end || (path[i] == kListSeparator && !quoted)) {
      const String cleaned = trimmedOfBlanks(withoutQuotes(entry));
      if (!cleaned.empty()) entries.push_back(cleaned);
      entry = String();
      continue;
    }
    entry.append(path[i]);
  }
  return entries;
}

std::vector<KnownJava> knownJavaHomes(RunContext& context, Machine& machine) {
  std::vector<KnownJava> known;
  TriedHomes seen(machine.namesIgnoreCase());
  String javaHome;
  if (machine.environmentVariable("JAVA_HOME", javaHome)) {
    javaHome = trimmedOfBlanks(withoutQuotes(javaHome));
    if (javaHome.empty()) {
      logMessage(context, "JAVA_HOME is set but empty; it names no JVM.", kLogWarning);
    } else if (!isAbsolute(javaHome)) {
      logMessage(context,
                 "JAVA_HOME " + javaHome + " is not an absolute path; no java is taken from it.",
                 kLogWarning);
    } else if (seen.firstTime(javaHome)) {
      known.push_back({javaHome, "JAVA_HOME"});
    }
  }
  String path;
  if (!machine.environmentVariable("PATH", path)) return known;
  for (const String& entry : pathEntries(path)) {
    if (!isAbsolute(entry)) {
      logMessage(context,
                 "The PATH entry " + entry + " is not an absolute path; no java is taken from it.",
                 kLogWarning);
      continue;
    }
    String home;
    // The order of the two tests matters: home is filled in, and may be recorded as seen, only
    // when a java was found.
    if (javaHomeIn(context, machine, entry, home) && seen.firstTime(home))
      known.push_back({home, entry});
  }
  return known;
}

}  // namespace tw
