// The file-index reader on whole launcher files: the trailer, the index and
// the embedded tag files it points at.
#include "payload/file_index.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/exceptions.h"
#include "fuzz_support.h"

using namespace tw;

namespace {

// The launcher file of each run, written anew; one per fuzzing process,
// removed at exit (kept alive until then, which a static string would not
// be).
const std::string& scratchFile() {
  static const std::string* path = [] {
    const char* directory = std::getenv("TMPDIR");
    auto* name = new std::string(std::string(directory && *directory ? directory : "/tmp") +
                                 "/tw-fuzz-index-" + std::to_string(getpid()));
    std::atexit([] { std::remove(scratchFile().c_str()); });
    return name;
  }();
  return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(scratchFile().c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  FileIndex index;
  RunContext context;
  try {
    index.readIndexOf(context, String(scratchFile().c_str()), true);
  } catch (const LauncherException&) {
    return 0;
  }
  for (int32_t i = 0; i < index.entryCount(); ++i) {
    FileIndexEntry* entry = index.entryAt(i);
    if (entry->tagFile()) fuzzing::walkTags(*entry->tagFile());
  }
  return 0;
}
