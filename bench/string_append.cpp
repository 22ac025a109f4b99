// Appends 64 MiB to a String 4 KiB at a time, the way child output is
// collected, and reports the time; with 4 times the data it should take
// about 4 times as long.
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/string.h"

namespace {

double appendSeconds(uint32_t totalBytes, uint32_t chunkBytes) {
  std::vector<char> chunk(chunkBytes, 'x');
  auto start = std::chrono::steady_clock::now();
  tw::String collected;
  for (uint32_t done = 0; done < totalBytes; done += chunkBytes) {
    collected.append(chunk.data(), chunkBytes);
  }
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (collected.length() != totalBytes) std::printf("wrong length %u\n", collected.length());
  return seconds;
}

}  // namespace

int main() {
  const uint32_t kChunk = 4096;
  const uint32_t kMiB = 1024 * 1024;
  for (uint32_t mebibytes : {16u, 64u, 256u}) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
      double seconds = appendSeconds(mebibytes * kMiB, kChunk);
      if (seconds < best) best = seconds;
    }
    std::printf("append %4u MiB in 4 KiB chunks: %8.1f ms (best of 3), %7.0f MiB/s\n", mebibytes,
                best * 1000, mebibytes / best);
  }
  return 0;
}
