// Times the launcher's unpacking of the bundled runtime of a launcher file
// into an empty cache folder: runtime_unpack LAUNCHER CACHE prints the
// microseconds it took. bench/runtime_launch.sh runs it beside unzip.
#include <chrono>
#include <cstdio>

#include "core/run_context.h"
#include "payload/file_index.h"
#include "platform/machine.h"
#include "platform/system.h"
#include "runtime/bundled_runtime.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("runtime_unpack: run by bench/runtime_launch.sh (LAUNCHER CACHE)\n");
    return 0;
  }
  tw::RunContext context;
  context.settings.launcherPath = argv[1];
  tw::FileIndex index;
  index.readIndexOf(context, argv[1], false);
  const tw::FileIndexEntry* entry = tw::runtimeEntryOf(index);
  if (!entry) {
    std::printf("runtime_unpack: %s has no runtime entry\n", argv[1]);
    return 1;
  }
  (void)tw::sys::setEnvironment("TW_CACHE_DIR", argv[2]);
  const auto start = std::chrono::steady_clock::now();
  tw::BundledRuntime runtime(context, tw::realMachine(), *entry);
  const bool unpacked = !runtime.home().empty();
  const auto end = std::chrono::steady_clock::now();
  if (!unpacked) return 1;
  std::printf("%lld\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::microseconds>(end - start).count()));
  return 0;
}
