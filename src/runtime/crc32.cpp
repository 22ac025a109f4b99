#include "runtime/crc32.h"

namespace tw {

namespace {

constexpr int kTables = 8;

// Eight tables of 256 entries, so that eight bytes are folded in per step:
// table[0] is the classic byte-wise table, table[k][b] the CRC of byte b
// followed by k zero bytes. Filled at first use, and without an
// initializer, so that their 8 KiB take no bytes of the stub's file.
uint32_t gTables[kTables][256];

uint32_t word(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

bool fillTables() {
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    gTables[0][byte] = crc;
  }
  for (uint32_t byte = 0; byte < 256; ++byte) {
    for (int k = 1; k < kTables; ++k) {
      const uint32_t previous = gTables[k - 1][byte];
      gTables[k][byte] = (previous >> 8) ^ gTables[0][previous & 0xFF];
    }
  }
  return true;
}

}  // namespace

uint32_t crc32Update(uint32_t crc, const unsigned char* bytes, size_t count) {
  // A local static, so that the first callers wait for one filling.
  static const bool filled = fillTables();
  (void)filled;
  const auto& t = gTables;
  crc = ~crc;
  for (; count >= 8; bytes += 8, count -= 8) {
    const uint32_t first = crc ^ word(bytes);
    const uint32_t second = word(bytes + 4);
    crc = t[7][first & 0xFF] ^ t[6][(first >> 8) & 0xFF] ^ t[5][(first >> 16) & 0xFF] ^
          t[4][first >> 24] ^ t[3][second & 0xFF] ^ t[2][(second >> 8) & 0xFF] ^
          t[1][(second >> 16) & 0xFF] ^ t[0][second >> 24];
  }
  for (; count > 0; ++bytes, --count) crc = (crc >> 8) ^ t[0][(crc ^ *bytes) & 0xFF];
  return ~crc;
}

}  // namespace tw
