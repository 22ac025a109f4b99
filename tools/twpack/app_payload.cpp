/*
 * Turns an AppPayload into the tag files of a launcher and the ordered list of files to pack.
 * writePayload drives the rest: it fills one TagFile per piece, writes it into the directory and
 * records it under the next id, then lists the verifier, the jar and the libraries by their own
 * paths. Descriptors start from the kLibraryDescriptors table and are copied value by value, with
 * the payload's Java range put in place of the family's. The other functions work on strings and
 * TagFile objects in memory.
 */
#include "app_payload.h"

#include <string>

#include "base/exceptions.h"
#include "base/paths.h"
#include "command_line.h"
#include "command_text.h"
#include "descriptor_library.h"
#include "payload/file_layout.h"
#include "tags/tag_text.h"

namespace twpack {

namespace {

const char kVersionProperty[] = "java.version";

tw::String decimal(int32_t value) { return tw::String(std::to_string(value)); }

// Compares the whole trimmed name before the first '=': "java.version = >=1.8" matches, while
// "java.version.date=x" does not, and neither does a line without '='.
bool isVersionLine(const tw::String& line) {
  const uint32_t equals = line.find('=');
  return equals != tw::String::npos && tw::trimBlanks(line.substr(0, equals)) == kVersionProperty;
}

// Appends rather than sets, because both bounds share one tag with the other properties. With 11
// and 17 it adds "java.version=>=11" and "java.version=<18"; the first '=' ends the name and the
// rest is the comparison. A maxJava of 0 leaves the range open at the top.
void appendVersionBounds(const AppPayload& payload, tw::TagFile& tags) {
  tags.appendValue("JVM_PROPERTIES",
                   tw::String(kVersionProperty) + "=>=" + decimal(payload.minJava));
  if (payload.maxJava > 0) {
    // Every release of the maximum is accepted: 17.0.10 is below 18.
    tags.appendValue("JVM_PROPERTIES",
                     tw::String(kVersionProperty) + "=<" + decimal(payload.maxJava + 1));
  }
}

tw::PackedFile packed(const tw::String& path, int32_t type, int32_t id) {
  tw::PackedFile file;
  file.path = path;
  file.type = type;
  file.id = id;
  file.name = baseName(path);
  return file;
}

}  // namespace

tw::String launchCommand(const AppPayload& payload) {
  tw::String command("\"@JVM_HOME@/@JVM_EXE@\" %CP%() %RUNTIME_SYSTEMPROP%() %RUNTIME_JAVAARGS%()");
  // Two layers of quoting, and their order matters: quotedArgument prepares the text for the final
  // splitting into arguments, then templateText shields that result from the launch script's
  // passes, which run before the splitting.
  for (const tw::String& option : payload.javaOptions) {
    command += " " + templateText(quotedArgument(option));
  }
  // "-D" is joined on before quoting, so title=Q4 sales becomes "-Dtitle=Q4 sales" inside one pair
  // of quotes.
  for (const tw::String& property : payload.properties) {
    command += " " + templateText(quotedArgument("-D" + property));
  }
  // The main class must stay last: java hands whatever follows it to the application instead of
  // reading it as a JVM option.
  return command + " " + payload.mainClass;
}

tw::String noJvmMessage(const AppPayload& payload) {
  tw::String text = payload.noJvmMessage.empty()
                        ? tw::String("No suitable Java was found on this computer.")
                        : payload.noJvmMessage;
  // The version sentence follows a custom message too, so 11 and 17 always end the text with "Java
  // 11 to 17." and 11 with no maximum ends it with "Java 11 or newer."
  if (payload.maxJava > 0) {
    text += " This application needs Java " + decimal(payload.minJava) + " to " +
            decimal(payload.maxJava) + ".";
  } else {
    text += " This application needs Java " + decimal(payload.minJava) + " or newer.";
  }
  return text;
}

// The lines become the values of one tag and run in the order given here. GOTO DONE keeps a
// finished launch from falling through into the EXIT of the NO_JVM branch.
void makeInstructions(tw::TagFile& tags) {
  const char* const lines[] = {
      "// Search without the progress display, with a message when no JVM is",
      "// found: N1, S1, S2.",
      "FIND_JVM 0 1",
      "JMP0 @N1@ NO_JVM",
      "// The application's exit code becomes the launcher's exit value.",
      "LAUNCH @S2@ 0",
      "GOTO DONE",
      ":NO_JVM",
      "EXIT 3",
      ":DONE",
  };
  // "EXIT 3" is a literal that cannot follow the constant by itself; changing kNoJvmExitValue
  // stops the build here until the line above is changed as well.
  static_assert(kNoJvmExitValue == 3, "the instructions end with this value");
  for (const char* line : lines) tags.appendValue("INSTRUCTIONS", line);
}

void makeLaunchScript(const AppPayload& payload, tw::TagFile& tags) {
  tags.setValue("DESC", payload.description);
  tags.setBoolValue("DISPLAY_CONSOLE", true);
  tags.setBoolValue("AUTO_SET_WORKING_DIR", payload.launcherWorkingDirectory);
  tags.setValue("ARCHIVE", "\"%APPLICATION_ARCHIVE%()\"");
  tags.setValue("COMMAND", launchCommand(payload));
  tags.setValue("NO_JVM_MESSAGE", noJvmMessage(payload));
  // Without a URL the tag is left out, not written empty.
  if (!payload.downloadUrl.empty()) tags.setValue("DOWNLOAD_URL", payload.downloadUrl);
}

// Copies the tags in the library's order. From java.vendor=Acme and java.version = >=1.8, a
// payload for 11 to 17 gets three values: the vendor line, >=11 and <18.
void makeDescriptor(const AppPayload& payload, const tw::String& libraryText,
                    const tw::String& sourceName, tw::TagFile& tags) {
  tw::TagFile library;
  library.parseText(libraryText, sourceName);
  const tw::StringList names = library.tagNames();
  for (int32_t i = 0; i < names.count(); ++i) {
    const tw::String& name = names.at(i);
    const int32_t count = library.valueCount(name);
    for (int32_t v = 0; v < count; ++v) {
      const tw::String value = library.value(name, static_cast<uint32_t>(v));
      if (name == "JVM_PROPERTIES" && isVersionLine(value)) continue;
      tags.appendValue(name, value);
    }
    if (name == "JVM_PROPERTIES") appendVersionBounds(payload, tags);
  }
  // A family without the tag never reaches the append inside the loop; without this line its
  // descriptor would carry no Java range.
  if (library.valueCount("JVM_PROPERTIES") == 0) appendVersionBounds(payload, tags);
}

void makeBundledDescriptor(const AppPayload& payload, tw::TagFile& tags) {
  tags.setValue("DESC", "the Java runtime that comes with the application");
  tags.setValue("JVM_EXE", payload.windows ? "bin\\java.exe" : "bin/java");
  appendVersionBounds(payload, tags);
  tags.setValue("PATH_HINT", payload.bundledJre);
  tags.setBoolValue("SEARCH_PLATFORM_PATHS", false);
  // The trailing blank belongs to the value: it makes -cp and the class path two arguments.
  tags.setValue("CLASSPATH", "-cp ");
  tags.setValue("CLASSPATH_SEPARATOR", payload.windows ? ";" : ":");
  tags.setValue("SYSTEM", "-D");
  tags.setValue("SYSTEM_SEPARATOR", "=");
  tags.setValue("INIT_JAVA_HEAP", "-Xms");
  tags.setValue("MAX_JAVA_HEAP", "-Xmx");
}

const char* familyText(const tw::String& family) {
  for (int i = 0; i < kLibraryDescriptorCount; ++i) {
    if (family == kLibraryDescriptors[i].family) return kLibraryDescriptors[i].text;
  }
  return nullptr;
}

// The platform is read off the descriptor itself: a backslash in JVM_EXE, as in bin\java.exe,
// marks a Windows family, and a value without one counts as not Windows.
std::vector<tw::String> defaultFamilies(bool windows) {
  std::vector<tw::String> families;
  for (int i = 0; i < kLibraryDescriptorCount; ++i) {
    tw::TagFile tags;
    tags.parseText(kLibraryDescriptors[i].text, kLibraryDescriptors[i].family);
    const bool windowsExe = tags.value("JVM_EXE").find('\\') != tw::String::npos;
    if (windowsExe == windows) families.push_back(kLibraryDescriptors[i].family);
  }
  return families;
}

std::vector<tw::PackedFile> writePayload(const AppPayload& payload, const tw::String& directory) {
  std::vector<tw::PackedFile> files;
  int32_t id = 0;
  // Takes an id after the write has succeeded, so ids run from 0 without gaps and the order of the
  // calls is the order of the index.
  auto writeTags = [&](const tw::TagFile& tags, const tw::String& name, int32_t type) {
    const tw::String path = tw::joinPath(directory, name);
    if (!tags.write(path).ok()) inputError("cannot write " + path);
    files.push_back(packed(path, type, id++));
  };
  {
    tw::TagFile instructions;
    makeInstructions(instructions);
    writeTags(instructions, "instructions.txt", tw::kInstructionsFile);
  }
  {
    tw::TagFile script;
    makeLaunchScript(payload, script);
    writeTags(script, "launch.txt", tw::kLaunchScriptFile);
  }
  // Shifts what follows by one: the families start at id 2 without a bundled runtime and at id 3
  // with one.
  if (!payload.bundledJre.empty()) {
    tw::TagFile bundled;
    makeBundledDescriptor(payload, bundled);
    writeTags(bundled, "bundled.jvm", tw::kJvmDescriptorFile);
  }
  const std::vector<tw::String> families =
      payload.families.empty() ? defaultFamilies(payload.windows) : payload.families;
  for (const tw::String& family : families) {
    const char* text = familyText(family);
    // The instructions and the launch script are already in the directory when this throws.
    if (!text) inputError("--jvm: no descriptor of the family \"" + family + "\"");
    tw::TagFile descriptor;
    makeDescriptor(payload, text, family + ".jvm", descriptor);
    writeTags(descriptor, family + ".jvm", tw::kJvmDescriptorFile);
  }
  files.push_back(packed(payload.verifier, tw::kVerifierArchive, id++));
  files.push_back(packed(payload.jar, tw::kApplicationArchive, id++));
  for (const tw::String& library : payload.libraries) {
    files.push_back(packed(library, tw::kClasspathArchive, id++));
  }
  return files;
}

}  // namespace twpack
