/*
 * Fills a run's configuration in two passes: first what an input file names, then the embedded tag
 * files for whatever is still unset. Precedence rests on state, namely whether instructions_ and
 * launchScript_ are null and the flags descriptorsGiven_ and titleGiven_, so swapping the passes
 * changes the result.
 */
#include "commands/run_configuration.h"

#include "base/exceptions.h"
#include "core/message_codes.h"
#include "core/status_display.h"
#include "payload/file_layout.h"

namespace tw {

namespace {

// Runs step; a LauncherException gets the text of a message code in front.
template <typename Step>
void withMessageCode(uint32_t code, Step step) {
  try {
    step();
  } catch (const LauncherException& failure) {
    // The new exception is a plain LauncherException whatever subtype was caught, and nothing is
    // put between the two texts.
    throw LauncherException(messageForCode(code) + failure.message());
  }
}

}  // namespace

void RunConfiguration::useInstructions(const TagFile& tagFile) {
  instructions_ = std::make_unique<Instructions>(context_, tagFile);
}

void RunConfiguration::useLaunchScript(const TagFile& tagFile) {
  launchScript_ = std::make_unique<LaunchScript>(context_, tagFile, true, payload_);
  // A title from an input file wins over the script's, whichever came first.
  if (!titleGiven_) uiSetTitle(context_, launchScript_->description());
}

void RunConfiguration::useEmbeddedTagFiles(const FileIndex& index) {
  for (int32_t i = 0; i < index.entryCount(); ++i) {
    const FileIndexEntry& entry = *index.entryAt(i);
    TagFile* tagFile = entry.tagFile();
    if (!tagFile) continue;
    switch (entry.type()) {
      case kInstructionsFile:
        if (!instructions_)
          withMessageCode(kMessageInstructionsFile, [&] { useInstructions(*tagFile); });
        break;
      case kJvmDescriptorFile:
        // Tests the flag, not the count, so each embedded descriptor is added and not just the
        // first.
        if (!descriptorsGiven_) jvmSearch_.addDescriptor(*tagFile);
        break;
      case kLaunchScriptFile:
        if (!launchScript_)
          withMessageCode(kMessageLaunchScript, [&] { useLaunchScript(*tagFile); });
        break;
      default:
        break;
    }
  }
  // Set only after the loop, as setting it at the first descriptor would drop the later ones. It
  // is set even when the index held none.
  descriptorsGiven_ = true;
}

TagFile& RunConfiguration::loadTagFile(const String& path) {
  auto tagFile = std::make_unique<TagFile>();
  logSyntaxErrors(context_, [&] { tagFile->load(path); });
  // Taken before the move, which leaves tagFile null; the object itself stays where it is. A load
  // that throws adds nothing to the list.
  TagFile& loaded = *tagFile;
  loadedTagFiles_.append(std::move(tagFile));
  return loaded;
}

void RunConfiguration::applyInputFile(const TagFile& input) {
  const String instructionsPath = input.value("INSTRUCTIONS", 0);
  if (!instructionsPath.empty()) {
    withMessageCode(kMessageInstructionsFile,
                    [&] { useInstructions(loadTagFile(instructionsPath)); });
  }
  const String launchScriptPath = input.value("LAUNCHSCRIPT", 0);
  if (!launchScriptPath.empty()) {
    withMessageCode(kMessageLaunchScript, [&] { useLaunchScript(loadTagFile(launchScriptPath)); });
  }
  const String classpath = input.value("VERIFY_CLASSPATH", 0);
  const String className = input.value("VERIFY_CLASS_NAME", 0);
  // One value without the other is ignored silently.
  if (!classpath.empty() && !className.empty()) jvmSearch_.setVerifier(classpath, className);
  // Follows the launch script, so a DESC set just above is overwritten.
  const String title = input.value("UI_TITLE", 0);
  if (!title.empty()) {
    uiSetTitle(context_, title);
    titleGiven_ = true;
  }
  const int32_t descriptors = input.valueCount("JVM");
  for (int32_t i = 0; i < descriptors; ++i) {
    // Set before the path is looked at, so even a blank JVM value keeps the embedded descriptors
    // out.
    descriptorsGiven_ = true;
    const String path = input.value("JVM", static_cast<uint32_t>(i));
    if (path.empty()) continue;
    withMessageCode(kMessageJvmFile, [&] { jvmSearch_.addDescriptor(loadTagFile(path)); });
  }
}

}  // namespace tw
