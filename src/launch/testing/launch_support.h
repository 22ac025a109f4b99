// The setting of the launch tests: a scratch directory that holds the
// launcher file (with the payload the test gives it), the base temporary
// directory and the files beside the launcher; the run settings, removal
// lists and application archive start afresh and are put back afterwards.
#ifndef TW_LAUNCH_TESTING_LAUNCH_SUPPORT_H_
#define TW_LAUNCH_TESTING_LAUNCH_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/paths.h"
#include "core/log.h"
#include "core/message_text.h"
#include "core/run_settings.h"
#include "core/testing/recording_status.h"
#include "core/testing/scratch_directory.h"
#include "core/testing/test_files.h"
#include "files/temp_area.h"
#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "payload/payload_writer.h"
#include "platform/system.h"
#include "tags/tag_file.h"

namespace tw::testing_support {

inline const bool kWindows = sys::kPathSeparator == '\\';

inline void parseTags(TagFile& tags, const std::string& text) {
  MemoryReader stream{String(text)};
  tags.parse(stream, "test", 0, -1);
}

// The message of the LauncherException that call throws, or "no failure".
template <typename Call>
std::string failureOf(Call call) {
  try {
    call();
  } catch (const LauncherException& failure) {
    return failure.message().str();
  }
  return "no failure";
}

// Copies the Java stand-in that the build puts beside the test program into
// home/bin; returns its path there.
inline String installStandIn(const String& home) {
  const char* name = kWindows ? "java.exe" : "java";
  const String bin = joinPath(home, "bin");
  (void)sys::createDirectory(home);
  (void)sys::createDirectory(bin);
  const String program = joinPath(bin, name);
  if (!sys::copyFile(joinPath(directoryOf(sys::moduleFileName()), name), program).ok())
    return String();
  (void)sys::markExecutable(program);
  return program;
}

// A payload file: its content, type, id and name.
struct EmbeddedFile {
  std::string content;
  int32_t type;
  int32_t id;
  std::string name;
};

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_.settings.tempDirOption = withTrailingSeparator(scratch_.makeDir("temp"));
    scratch_.makeDir("setup");
    useLauncher({}, 0);
  }

  // Makes setup/setup.exe (the running and original launcher) from a small
  // stub and the files, and reads its index.
  void useLauncher(const std::vector<EmbeddedFile>& files, uint8_t kind) {
    String stub = scratch_.makeFile("stub", "MZ stub");
    std::vector<PackedFile> packed;
    for (size_t i = 0; i < files.size(); ++i) {
      PackedFile file;
      file.path = scratch_.makeFile("packed" + std::to_string(i), files[i].content);
      file.type = files[i].type;
      file.id = files[i].id;
      file.name = String(files[i].name.c_str());
      packed.push_back(file);
    }
    launcher_ = scratch_.at("setup/setup.exe");
    writeLauncherFile(launcher_, stub, packed, kind);
    context_.settings.launcherPath = launcher_;
    context_.settings.originalLauncherPath = launcher_;
    context_.launcherKind = RunContext::kKindUnread;
    payload_ = std::make_unique<FileIndex>();
    payload_->readIndexOf(context_, launcher_, true);
  }

  // The base temporary directory without its trailing separator.
  String tempDir() const { return scratch_.at("temp"); }

  // The temporary entries made so far, in order.
  std::vector<std::string> tempDirs() const {
    std::vector<std::string> dirs;
    for (int32_t i = 0; i < context_.removals.directories.count(); ++i)
      dirs.push_back(context_.removals.directories.at(i).str());
    return dirs;
  }

  RunContext context_;
  ScratchDirectory scratch_;
  RecordingStatus status_{context_};
  RunLogCapture log_{context_};
  String launcher_;
  std::unique_ptr<FileIndex> payload_;
};

}  // namespace tw::testing_support

#endif  // TW_LAUNCH_TESTING_LAUNCH_SUPPORT_H_
