// Captures the standard output of a child that writes 16, 64 and 256 MiB,
// and compares with the same child writing to /dev/null (a detached child
// without capture). Two children: one that formats numbered lines through
// stdio (like a program's own output) and one that writes a prepared 64 KiB
// block over and over (the fastest possible writer).
//
// Each figure is the median of runs taken in turn with and without capture.
// Besides the whole times the cost per MiB is shown between two sizes, where
// constants cancel: the capture's cost per MiB against the /dev/null cost
// per MiB, and whether it stays the same from 16-64 MiB to 64-256 MiB
// (linear, not quadratic). A child that writes nothing shows what a capture
// costs beyond the child itself.
//
// The program is its own child: "--child lines|blocks BYTES [discard]".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "base/exceptions.h"
#include "platform/system.h"
#include "process/child_process.h"

namespace {

int childMain(const char* mode, unsigned long long bytes, bool discard) {
#ifdef _WIN32
  const char* nullDevice = "NUL";
  _setmode(_fileno(stdout), _O_BINARY);  // the byte counts must match
#else
  const char* nullDevice = "/dev/null";
#endif
  // A detached child has no standard output on Windows: it opens the null
  // device itself.
  std::FILE* out = discard ? std::fopen(nullDevice, "wb") : stdout;
  if (!out) return 2;
  if (std::strcmp(mode, "blocks") == 0) {
    std::vector<char> block(64 * 1024, 'x');
    for (unsigned long long done = 0; done < bytes;) {
      size_t part = static_cast<size_t>(std::min<unsigned long long>(block.size(), bytes - done));
      if (std::fwrite(block.data(), 1, part, out) != part) return 1;
      done += part;
    }
    return std::fflush(out) == 0 ? 0 : 1;
  }
  char line[32];
  unsigned long long done = 0;
  for (unsigned long number = 0; done < bytes; ++number) {
    int length = std::snprintf(line, sizeof line, "line %010lu of the output\n", number);
    size_t part = static_cast<size_t>(std::min<unsigned long long>(length, bytes - done));
    if (std::fwrite(line, 1, part, out) != part) return 1;
    done += part;
  }
  return std::fflush(out) == 0 ? 0 : 1;
}

tw::String command(const char* mode, unsigned long long bytes, bool capture) {
  std::string line = "\"" + tw::sys::moduleFileName().str() + "\" --child " + mode + " " +
                     std::to_string(bytes) + (capture ? "" : " discard");
  return tw::String(line.c_str());
}

// Wall-clock seconds of one run; exits when the child fails or the capture
// lost bytes.
double runSeconds(const char* mode, unsigned long long bytes, bool capture) {
  tw::ChunkedText output;
  auto start = std::chrono::steady_clock::now();
  int32_t code =
      tw::runChild(command(mode, bytes, capture), {.capture = capture, .standardOutput = &output});
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (code != 0 || (capture && output.length() != bytes)) {
    std::printf("child %s %llu: exit code %d, %llu bytes captured\n", mode, bytes, code,
                static_cast<unsigned long long>(output.length()));
    std::exit(1);
  }
  return seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Medians of runs taken in turn, uncaptured then captured, so that both
// sides see the same drift of the machine; ratio and difference are the
// medians of the pairs' own.
struct Pairing {
  double discarded;
  double captured;
  double ratio;
  double difference;
};

Pairing pairRuns(const char* mode, unsigned long long bytes, int rounds) {
  std::vector<double> discarded, captured, ratios, differences;
  runSeconds(mode, bytes, true);  // warm-up
  for (int round = 0; round < rounds; ++round) {
    double plain = runSeconds(mode, bytes, false);
    double capturing = runSeconds(mode, bytes, true);
    discarded.push_back(plain);
    captured.push_back(capturing);
    ratios.push_back(capturing / plain);
    differences.push_back(capturing - plain);
  }
  return {median(discarded), median(captured), median(ratios), median(differences)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
    return childMain(argv[2], std::strtoull(argv[3], nullptr, 10), argc == 5);
  }
  try {
    const unsigned long long kMiB = 1024 * 1024;
    const unsigned long long kSizes[] = {16, 64, 256};
    Pairing silent = pairRuns("blocks", 0, 41);
    std::printf(
        "child that writes nothing: uncaptured %6.2f ms, captured %6.2f ms, "
        "difference %6.2f ms (goal: at most 5 ms)\n",
        silent.discarded * 1000, silent.captured * 1000, silent.difference * 1000);
    for (const char* mode : {"lines", "blocks"}) {
      double discarded[3];
      double captured[3];
      for (int i = 0; i < 3; ++i) {
        Pairing run = pairRuns(mode, kSizes[i] * kMiB, 7);
        discarded[i] = run.discarded;
        captured[i] = run.captured;
        std::printf(
            "%-6s %3llu MiB: /dev/null %7.1f ms, captured %7.1f ms, ratio %6.2f%s\n", mode,
            kSizes[i], discarded[i] * 1000, captured[i] * 1000, run.ratio,
            std::strcmp(mode, "lines") == 0 && kSizes[i] == 64 ? " (goal: at most 1.5)" : "");
      }
      for (int i = 0; i < 2; ++i) {
        double mebibytes = static_cast<double>(kSizes[i + 1] - kSizes[i]);
        double perDiscarded = (discarded[i + 1] - discarded[i]) * 1000 / mebibytes;
        double perCaptured = (captured[i + 1] - captured[i]) * 1000 / mebibytes;
        std::printf("%-6s %3llu-%3llu MiB: per MiB /dev/null %6.2f ms, captured %6.2f ms, ratio %5.2f\n",
                    mode, kSizes[i], kSizes[i + 1], perDiscarded, perCaptured,
                    perCaptured / perDiscarded);
      }
    }
  } catch (const tw::LauncherException& failure) {
    std::printf("failed: %s\n", failure.message().cStr());
    return 1;
  }
  return 0;
}
