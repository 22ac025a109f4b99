#include "runtime/crc32.h"

namespace tw {

namespace {

// Four tables of 256 entries, so that four bytes are folded in per step:
// table[0] is the classic byte-wise table, table[k][b] the CRC of byte b
// followed by k zero bytes. Filled at first use, and without an
// initializer, so that they take no bytes of the stub's file.
uint32_t gTables[4][256];

bool fillTables() {
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    gTables[0][byte] = crc;
  }
  for (uint32_t byte = 0; byte < 256; ++byte) {
    for (int k = 1; k < 4; ++k) {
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
  for (; count >= 4; bytes += 4, count -= 4) {
    crc ^= static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    crc = t[3][crc & 0xFF] ^ t[2][(crc >> 8) & 0xFF] ^ t[1][(crc >> 16) & 0xFF] ^ t[0][crc >> 24];
  }
  for (; count > 0; ++bytes, --count) crc = (crc >> 8) ^ t[0][(crc ^ *bytes) & 0xFF];
  return ~crc;
}

}  // namespace tw
