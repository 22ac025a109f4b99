// The CRC-32 that zip archives carry for each member (the reflected
// polynomial 0xEDB88320, as zlib computes it), with tables filled at run
// time. The Windows stubs check their runtime members with it, through
// zlib's crc32 (see zlib_checksums_win32.cpp), so that they carry none of
// the library's prebuilt tables.
#ifndef TW_RUNTIME_CRC32_H_
#define TW_RUNTIME_CRC32_H_

#include <cstddef>
#include <cstdint>

namespace tw {

// The CRC-32 of the bytes that gave crc followed by count bytes at bytes;
// start with crc 0. The same value as zlib's crc32(crc, bytes, count).
uint32_t crc32Update(uint32_t crc, const unsigned char* bytes, size_t count);

}  // namespace tw

#endif  // TW_RUNTIME_CRC32_H_
