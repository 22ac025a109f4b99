#include "commands/jvm_installation.h"

#include "base/exceptions.h"
#include "base/paths.h"
#include "commands/action_output.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "core/status_display.h"
#include "files/file_operations.h"
#include "files/removal.h"
#include "files/temp_area.h"
#include "instructions/variables.h"
#include "jvm/matched_jvm_file.h"
#include "payload/extraction.h"
#include "payload/file_layout.h"
#include "platform/system.h"
#include "process/child_process.h"
#include "tags/tag_file.h"

namespace tw {

namespace {

const int32_t kAskForDestination = 2;

const FileIndexEntry* firstInstaller(const FileIndex& index) {
  for (int32_t position = 0; position < index.entryCount(); ++position) {
    const FileIndexEntry* entry = index.entryAt(position);
    if (entry->type() == kJvmInstaller) return entry;
  }
  return nullptr;
}

String descriptorPathIn(const String& destination) {
  return withTrailingSeparator(destination) + kInstalledDescriptorName;
}

// Makes the installed descriptor at path the matched-JVM file of the JVM
// installed into destination.
void completeDescriptor(RunContext& context, const String& destination, const String& path,
                        bool temporary) {
  TagFile descriptor;
  logSyntaxErrors(context, [&] { descriptor.load(path); });
  writeMatchedJvmFile(descriptor, destination, path, temporary);
}

// Deletes the extracted installer however its run ends.
class ExtractedProgram {
 public:
  ExtractedProgram(RunContext& context, const String& path) : context_(context), path_(path) {}
  ~ExtractedProgram() { deletePath(context_, path_); }
  ExtractedProgram(const ExtractedProgram&) = delete;
  ExtractedProgram& operator=(const ExtractedProgram&) = delete;

 private:
  RunContext& context_;
  String path_;
};

}  // namespace

void installJvmCommand(RunContext& context, const FileIndex& index, int32_t mode) {
  setNumberVariable(context, 1, 0);
  setStringVariable(context, 1, String());
  if (mode == 0) {
    uiHideProgress(context, 0);
  } else {
    uiShowProgress(context);
    uiShowPhase(context, kPhasePreparing);
  }

  const FileIndexEntry* installer = firstInstaller(index);
  if (!installer) throw LauncherException(messageForCode(kMessageNoInstaller));
  const bool chosen = mode == kAskForDestination;
  const String destination = chosen ? uiAskDirectory(context) : newTempDir(context);
  if (destination.empty()) return;

  const String program = extractEntry(context, *installer, destination,
                                      chosen ? TargetDirectory::kUsers : TargetDirectory::kRunOwn);
  {
    ExtractedProgram extracted(context, program);
    // A program that cannot be marked fails to start, which is reported.
    (void)sys::markExecutable(program);
    ChildOptions options;
    options.workingDirectory = destination;
    options.capture = true;
    ChunkedText output;
    ChunkedText errors;
    options.standardOutput = &output;
    options.standardError = &errors;
    options.progress = &context.display();
    // The quotes keep a destination with blanks one program name.
    runChild("\"" + program + "\"", options);
  }

  const String descriptor = descriptorPathIn(destination);
  if (!fileExists(context, descriptor)) {
    logMessage(context, "Invalid bundled JVM. Missing 'jvm' file.", kLogError);
    return;
  }
  completeDescriptor(context, destination, descriptor, true);
  setNumberVariable(context, 1, 1);
  setPathVariable(context, 1, descriptor);
}

void installJvmAction(RunContext& context, bool showProgress, const String& installer,
                      const String& destination) {
  ChildOptions options;
  options.workingDirectory = destination;
  options.showConsole = showProgress;
  options.wait = true;
  runChild(installer, options);

  const String descriptor = descriptorPathIn(destination);
  completeDescriptor(context, destination, descriptor, false);
  writeAnswerLine(descriptor);
}

}  // namespace tw
