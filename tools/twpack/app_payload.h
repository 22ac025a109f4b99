// The payload twpack app makes from a jar: the instructions, the launch
// script and the JVM descriptors, written as tag files with the tag-file
// writer the launcher's reader matches, and the list of files to pack.
#ifndef TW_TOOLS_TWPACK_APP_PAYLOAD_H_
#define TW_TOOLS_TWPACK_APP_PAYLOAD_H_

#include <cstdint>
#include <vector>

#include "base/string.h"
#include "payload/payload_writer.h"
#include "tags/tag_file.h"

namespace twpack {

// The exit value of a launcher made by twpack app when no JVM is found.
inline constexpr int32_t kNoJvmExitValue = 3;

struct AppPayload {
  bool windows = true;  // the stub is a Windows program
  tw::String jar;
  std::vector<tw::String> libraries;  // class path archives, in order
  tw::String mainClass;
  int32_t minJava = 8;
  int32_t maxJava = 0;                  // 0: no maximum
  std::vector<tw::String> javaOptions;  // one JVM argument each
  std::vector<tw::String> properties;   // NAME=VALUE
  std::vector<tw::String> families;     // descriptor library names; empty: all of the platform
  tw::String bundledJre;                // a folder beside the launcher, or empty
  bool launcherWorkingDirectory = false;
  tw::String noJvmMessage;
  tw::String downloadUrl;
  tw::String description;
  tw::String verifier;
};

// The COMMAND template: the JVM, the class path, the runtime options of
// the sibling files, the Java options, the properties and the main class,
// each argument quoted so that it arrives as written.
tw::String launchCommand(const AppPayload& payload);

// The text shown when no JVM is found: the application's own message, or
// one of its own, followed by the Java versions it needs.
tw::String noJvmMessage(const AppPayload& payload);

void makeInstructions(tw::TagFile& tags);
void makeLaunchScript(const AppPayload& payload, tw::TagFile& tags);
// A library descriptor (its text) with the payload's version bounds in
// place of its own java.version lines.
void makeDescriptor(const AppPayload& payload, const tw::String& libraryText,
                    const tw::String& sourceName, tw::TagFile& tags);
// The descriptor of the bundled runtime: only its folder, no JAVA_HOME or
// PATH.
void makeBundledDescriptor(const AppPayload& payload, tw::TagFile& tags);

// The families that an empty family list stands for: those of the
// library whose JVM_EXE suits the platform.
std::vector<tw::String> defaultFamilies(bool windows);
// The text of a library family, or null when there is none of that name.
const char* familyText(const tw::String& family);

// Writes the tag files into directory (which must exist) and returns every
// file to pack in index order: instructions, launch script, descriptors,
// verifier, application, class path archives. Throws CommandError for an
// unknown family.
std::vector<tw::PackedFile> writePayload(const AppPayload& payload, const tw::String& directory);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_APP_PAYLOAD_H_
