// The run's configuration: the instructions, the launch script, and the JVM
// search with its descriptors and verifier settings, taken from the files an input file
// names or else from the embedded tag files of the launcher's file index.
// It refers to parsed tag files; those read from disk it owns itself.
#ifndef TW_COMMANDS_RUN_CONFIGURATION_H_
#define TW_COMMANDS_RUN_CONFIGURATION_H_

#include <cstdint>
#include <memory>

#include "base/owning_list.h"
#include "base/string.h"
#include "core/run_context.h"
#include "discovery/jvm_search.h"
#include "instructions/instructions.h"
#include "launch/launch_script.h"
#include "payload/file_index.h"
#include "tags/tag_file.h"

namespace tw {

class RunConfiguration {
 public:
  // payload (may be null) is the launcher's file index, whose embedded
  // files the launch script's functions use; it must outlive this object.
  explicit RunConfiguration(RunContext& context, const FileIndex* payload = nullptr)
      : context_(context), payload_(payload), jvmSearch_(context, payload) {}
  RunConfiguration(const RunConfiguration&) = delete;
  RunConfiguration& operator=(const RunConfiguration&) = delete;

  // Takes the overrides of an input file: instructions, launch script,
  // verifier settings, title and JVM descriptors read from files on disk.
  // Runs before useEmbeddedTagFiles, whose counterparts then stay unused.
  void applyInputFile(const TagFile& input);

  // Builds, in index order, what no input file has supplied from the
  // parsed tag files of index: the first instructions file, the first
  // launch script (whose DESC becomes the title unless an input file gave
  // one) and every descriptor.
  // Entries without a parsed tag file are passed over.
  void useEmbeddedTagFiles(const FileIndex& index);

  // Null while absent.
  Instructions* instructions() const { return instructions_.get(); }
  // The launch script; null while absent.
  LaunchScript* launchScript() const { return launchScript_.get(); }
  // The run's JVM search, which holds the JVM descriptors in use and the
  // verifier settings.
  JvmSearch& jvmSearch() { return jvmSearch_; }
  // Whether the descriptor list is settled (an input file named some, or
  // the embedded ones were taken).
  bool descriptorsGiven() const { return descriptorsGiven_; }

 private:
  // Reads a tag file from disk; the configuration owns it from then on.
  TagFile& loadTagFile(const String& path);
  void useInstructions(const TagFile& tagFile);
  void useLaunchScript(const TagFile& tagFile);

  OwningList<TagFile> loadedTagFiles_;
  std::unique_ptr<Instructions> instructions_;
  RunContext& context_;
  const FileIndex* payload_ = nullptr;
  std::unique_ptr<LaunchScript> launchScript_;
  JvmSearch jvmSearch_;
  bool descriptorsGiven_ = false;
  bool titleGiven_ = false;  // an input file's UI_TITLE, which no DESC replaces
};

}  // namespace tw

#endif  // TW_COMMANDS_RUN_CONFIGURATION_H_
