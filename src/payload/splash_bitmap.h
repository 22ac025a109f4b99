// The splash image entry of a launcher file (type kSplashImage): a BMP file
// of one plain form, which the packer makes from the user's BMP or PNG and
// a windowed launcher draws as it is:
//
//   file header    "BM", file size (4), 0 (4), offset of the pixels (4)
//   info header    40 (4), width (4), height (4, negative: rows top-down),
//                  planes 1 (2), bits 24 (2), compression 0 (4), then 20
//                  bytes the launcher does not read
//   pixels         rows of blue, green, red bytes, each row padded to a
//                  multiple of four bytes
//
// Numbers are little-endian, as in every BMP file.
#ifndef TW_PAYLOAD_SPLASH_BITMAP_H_
#define TW_PAYLOAD_SPLASH_BITMAP_H_

#include <cstdint>

#include "base/string.h"
#include "core/run_context.h"
#include "payload/file_index.h"

namespace tw {

inline constexpr uint32_t kSplashFileHeaderSize = 14;
inline constexpr uint32_t kSplashInfoHeaderSize = 40;
inline constexpr uint16_t kSplashBitsPerPixel = 24;
// The largest width and height of a splash, in pixels.
inline constexpr int32_t kMaxSplashSide = 4096;

// The bytes of one row of a splash of this width.
inline uint32_t splashRowSize(int32_t width) {
  return (static_cast<uint32_t>(width) * 3u + 3u) & ~3u;
}

// The largest entry the launcher reads: a splash of the largest size.
inline constexpr uint32_t kMaxSplashEntrySize =
    kSplashFileHeaderSize + kSplashInfoHeaderSize +
    static_cast<uint32_t>(kMaxSplashSide) *
        ((static_cast<uint32_t>(kMaxSplashSide) * 3u + 3u) & ~3u);

// What keeps bytes from being a splash bitmap that can be drawn as it is,
// in words for a log line; empty when they are one.
String splashBitmapFault(const String& bytes);

// The first splash entry of the index, read from the launcher file at path
// and checked. Empty when there is none; an entry that cannot be read or
// is damaged is logged and passed over, and the run goes on without it.
String readSplashBitmap(RunContext& context, const FileIndex& index, const String& path);

}  // namespace tw

#endif  // TW_PAYLOAD_SPLASH_BITMAP_H_
