// A path hint pattern over folders holding 1,000, 10,000 and 50,000
// entries (one in ten a matching JDK folder), and the newest-first order of
// the names on their own: what a hint such as \Program Files\Java\jdk-*
// costs where a folder is full, and that the limits of a hint's patterns
// (100 matches, 10,000 names listed) keep the cost flat beyond them.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "discovery/path_hint.h"
#include "discovery/version_order.h"

namespace {

namespace fs = std::filesystem;

fs::path makeFolder(const fs::path& root, int entries) {
  const fs::path folder = root / ("java-" + std::to_string(entries));
  fs::create_directories(folder);
  for (int i = 0; i < entries; ++i) {
    const std::string name =
        i % 10 == 0 ? "jdk-" + std::to_string(i / 100) + ".0." + std::to_string(i % 100)
                    : "other-" + std::to_string(i);
    fs::create_directory(folder / name);
  }
  return folder;
}

template <typename Work>
double bestMilliseconds(Work work) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms < best) best = ms;
  }
  return best;
}

}  // namespace

int main() {
  const fs::path root =
      fs::temp_directory_path() / ("tw_bench_patterns_" + std::to_string(getpid()));
  tw::RunContext context;
  tw::setLogFile(context,
                 tw::String((root.string() + ".log").c_str()));  // the limit warnings go here
  std::printf("%10s %12s %10s %14s\n", "entries", "matches", "hint ms", "sort 10k ms");
  for (int entries : {1000, 10000, 50000}) {
    const fs::path folder = makeFolder(root, entries);
    const tw::String prefix((folder.string() + "/").c_str());
    size_t matches = 0;
    const double hint = bestMilliseconds([&] {
      matches = tw::expandPathHint(context, tw::realMachine(), prefix, "jdk-*", "jdk-*").size();
    });
    std::printf("%10d %12zu %10.2f\n", entries, matches, hint);
  }
  std::vector<tw::String> names;
  for (int i = 0; i < 10000; ++i) {
    names.push_back(tw::String(
        ("jdk-" + std::to_string(i % 30) + "." + std::to_string(i % 7) + "." + std::to_string(i))
            .c_str()));
  }
  const double sort = bestMilliseconds([&] {
    std::vector<tw::String> copy = names;
    tw::sortNewestFirst(copy, true);
  });
  std::printf("%10s %12s %10s %14.2f\n", "", "", "", sort);
  fs::remove_all(root);
  fs::remove(root.string() + ".log");
  return 0;
}
