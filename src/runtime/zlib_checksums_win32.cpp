// zlib's checksum functions, for the Windows launcher stubs. The stubs
// only inflate raw deflate data, which needs neither checksum, but zlib's
// inflate refers to both for its zlib and gzip wrappers; the library's own
// versions bring their prebuilt tables (about 10 KiB) into every stub.
// These give the same values, as fast under the stubs' size flags: the
// CRC-32 of runtime/crc32.h, whose tables are filled at run time, and
// Adler-32 as zlib defines it.
#include <zlib.h>

#include "runtime/crc32.h"

extern "C" {

uLong crc32(uLong crc, const Bytef* buf, uInt len) {
  if (buf == nullptr) return 0;
  return tw::crc32Update(static_cast<uint32_t>(crc), buf, len);
}

uLong adler32(uLong adler, const Bytef* buf, uInt len) {
  if (buf == nullptr) return 1;
  constexpr uint32_t kModulus = 65521;
  // The largest count of bytes whose sums cannot overflow 32 bits before
  // they are reduced.
  constexpr uInt kRun = 5552;
  uint32_t a = static_cast<uint32_t>(adler) & 0xFFFF;
  uint32_t b = static_cast<uint32_t>(adler) >> 16;
  while (len > 0) {
    const uInt run = len < kRun ? len : kRun;
    len -= run;
    for (uInt i = 0; i < run; ++i) {
      a += *buf++;
      b += a;
    }
    a %= kModulus;
    b %= kModulus;
  }
  return (b << 16) | a;
}

}  // extern "C"
