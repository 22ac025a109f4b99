// A JVM that passed the check: its home, whether it travels with the
// launcher's media, and the descriptor (not owned) that it matched.
#ifndef TW_JVM_MATCHED_JVM_H_
#define TW_JVM_MATCHED_JVM_H_

#include "base/string.h"
#include "core/run_context.h"
#include "tags/tag_file.h"

namespace tw {

class MatchedJvm {
 public:
  // The descriptor must outlive this object.
  MatchedJvm(const String& home, TagFile& descriptor) : home_(home), descriptor_(descriptor) {}
  virtual ~MatchedJvm() = default;
  MatchedJvm(const MatchedJvm&) = delete;
  MatchedJvm& operator=(const MatchedJvm&) = delete;

  // The home as it was checked; no separator is added.
  const String& home() const { return home_; }
  // True for a JVM found through a path hint relative to the launcher.
  bool temporary() const { return temporary_; }
  void setTemporary(bool temporary) { temporary_ = temporary; }
  TagFile& descriptor() const { return descriptor_; }

  // Writes the matched-JVM file (jvm/matched_jvm_file.h) of this JVM under
  // a new temporary name that the end-of-run removal deletes, and returns
  // that name. Throws TempAreaException when no name can be had or the
  // file cannot be written.
  String writeJvmFile(RunContext& context);

  // Copies the home's whole tree to newHome (which must have room for it)
  // and makes newHome the home. Throws LauncherException.
  void relocate(const String& newHome);

 private:
  String home_;
  bool temporary_ = false;
  TagFile& descriptor_;
};

}  // namespace tw

#endif  // TW_JVM_MATCHED_JVM_H_
