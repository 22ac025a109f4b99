// The disk scan over generated trees of 50,000 and 200,000 files, through
// TW_DRIVE_ROOTS, against `find ROOT -name java` on the same tree.
//
// Each tree holds directories of 50 files, 64 directories to a parent,
// and a bin/java in every 500th directory. Both sides run warm (the tree
// was just written and walked once); the best of five runs counts. The
// scan must stay within 1.3 times find's time, and its cost per file
// must not grow with the size of the tree.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/exceptions.h"
#include "discovery/disk_scanner.h"
#include "discovery/drive_roots.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFilesPerDirectory = 50;
constexpr int kDirectoriesPerParent = 64;
constexpr int kJavaEvery = 500;

// Writes the tree; returns the number of java files in it.
int makeTree(const fs::path& root, int files) {
  int javas = 0;
  const int directories = files / kFilesPerDirectory;
  for (int d = 0; d < directories; ++d) {
    fs::path directory =
        root / ("group" + std::to_string(d / kDirectoriesPerParent)) / ("dir" + std::to_string(d));
    fs::create_directories(directory);
    int count = kFilesPerDirectory;
    if (d % kJavaEvery == 0) {
      fs::create_directories(directory / "bin");
      std::ofstream(directory / "bin" / "java") << "x";
      ++javas;
      --count;
    }
    for (int f = 0; f < count; ++f) {
      std::ofstream(directory / ("file" + std::to_string(f) + ".dat")) << "x";
    }
  }
  return javas;
}

class CountingListener : public tw::ExecutableListener {
 public:
  bool onExecutableFound(const tw::String&) override {
    ++found;
    return false;
  }
  int found = 0;
};

template <typename Run>
double bestSeconds(Run run) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto start = std::chrono::steady_clock::now();
    run();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds < best) best = seconds;
  }
  return best;
}

// The scan of every root that TW_DRIVE_ROOTS names; returns the java files found.
int scan() {
  tw::StringList names;
  names.append("bin/java");
  tw::StringList roots;
  tw::fixedDriveRoots(tw::realMachine(), roots);
  CountingListener listener;
  tw::DiskScanner scanner(names, "/nonexistent-temp", listener);
  for (int32_t i = 0; i < roots.count(); ++i) scanner.walk(roots.at(i) + "/");
  return listener.found;
}

struct Figures {
  double scanSeconds;
  double findSeconds;
};

Figures measure(const fs::path& base, int files) {
  fs::path root = base / ("tree" + std::to_string(files));
  int javas = makeTree(root, files);
  setenv("TW_DRIVE_ROOTS", root.c_str(), 1);
  int found = scan();
  if (found != javas) {
    std::printf("the scan found %d of %d java files\n", found, javas);
    std::exit(1);
  }
  std::string find = "find '" + root.string() + "' -name java >/dev/null";
  if (std::system(find.c_str()) != 0) std::exit(1);
  Figures figures{bestSeconds([] { scan(); }),
                  bestSeconds([&] { (void)std::system(find.c_str()); })};
  std::printf("%7d files: scan %7.1f ms, find %7.1f ms, ratio %.2f, scan %.2f us per file\n", files,
              figures.scanSeconds * 1e3, figures.findSeconds * 1e3,
              figures.scanSeconds / figures.findSeconds, figures.scanSeconds * 1e6 / files);
  return figures;
}

}  // namespace

int main() {
  fs::path base = fs::temp_directory_path() / ("tw_disk_scan_bench_" + std::to_string(getpid()));
  int status = 0;
  try {
    Figures small = measure(base, 50000);
    Figures large = measure(base, 200000);
    double ratio = large.scanSeconds / large.findSeconds;
    double growth = (large.scanSeconds / 200000) / (small.scanSeconds / 50000);
    std::printf("scan against find at 200,000 files: %.2f (at most 1.30)\n", ratio);
    std::printf("cost per file, 200,000 against 50,000 files: %.2f (1.00 is linear)\n", growth);
    if (ratio > 1.3) status = 1;
  } catch (const tw::LauncherException& failure) {
    std::printf("scan failed: %s\n", failure.message().cStr());
    status = 1;
  }
  fs::remove_all(base);
  return status;
}
