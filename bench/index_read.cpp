// Reads launcher files whose index holds many small entries, the worst a
// hostile file can do to the index reader: the memory and time it costs
// should grow in proportion to the file, not faster.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "payload/file_index.h"

namespace {

void put32(std::string& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(value >> shift));
}

// count entries of type 3 with empty names, then the kind byte and trailer.
std::string hostileLauncher(uint32_t count) {
  std::string bytes = "MZ";
  put32(bytes, count);
  for (uint32_t i = 0; i < count; ++i) {
    bytes.push_back(3);
    put32(bytes, i);
    put32(bytes, 0);
    put32(bytes, 0);
    bytes.append(3, '\0');  // name length 0, not compressed
  }
  bytes.push_back(0);
  put32(bytes, 2);
  put32(bytes, 0xCA82CA82u);
  return bytes;
}

}  // namespace

int main() {
  const char* path = "index_read_bench.exe";
  for (uint32_t count : {250000u, 1000000u, 4000000u, 16000000u}) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << hostileLauncher(count);
    }
    auto start = std::chrono::steady_clock::now();
    tw::FileIndex index;
    tw::RunContext context;
    index.readIndexOf(context, path, true);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%8u entries (%5.1f MiB of index): %.3f s, %d read\n", count,
                count * 16.0 / (1024 * 1024), seconds, static_cast<int>(index.entryCount()));
  }
  std::remove(path);
  return 0;
}
