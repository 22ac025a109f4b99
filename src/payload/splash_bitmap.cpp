/*
 * Finds the first splash entry that can be drawn and returns its bytes unchanged. Each candidate
 * is read whole into memory and then checked field by field, and the first fault found is passed
 * back as text. Faults are never thrown: they end up as a warning in the log, and the search moves
 * on to the next entry.
 */
#include "payload/splash_bitmap.h"

#include <string>

#include "core/log.h"
#include "payload/file_layout.h"
#include "platform/system.h"

namespace tw {

namespace {

// The caller must have checked that four bytes exist at this position. Going through uint8_t keeps
// a byte such as 0xFF from being sign-extended over the higher ones.
uint32_t little32(const String& bytes, uint32_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

uint16_t little16(const String& bytes, uint32_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

// Reads the bytes of entry from the launcher file at path; what went
// wrong, or empty.
String readEntry(const String& path, const FileIndexEntry& entry, String& bytes) {
  // Checked before the buffer is allocated, so a damaged length cannot demand gigabytes.
  if (entry.length() < kSplashFileHeaderSize + kSplashInfoHeaderSize ||
      entry.length() > kMaxSplashEntrySize) {
    return "the entry's length does not fit a bitmap";
  }
  bytes.assign(entry.length(), '\0');
  sys::File file;
  uint32_t done = 0;
  if (!file.openForReading(path).ok() ||
      !file.readAt(entry.offset(), &bytes[0], entry.length(), done).ok() ||
      done != entry.length()) {
    return "the entry cannot be read";
  }
  return String();
}

}  // namespace

String splashBitmapFault(const String& bytes) {
  const uint32_t headers = kSplashFileHeaderSize + kSplashInfoHeaderSize;
  if (bytes.length() < headers) return "the entry is too short for a bitmap";
  if (bytes[0] != 'B' || bytes[1] != 'M') return "the entry is not a bitmap";
  if (little32(bytes, kSplashFileHeaderSize) != kSplashInfoHeaderSize) {
    return "the bitmap has an unknown header";
  }
  const auto width = static_cast<int32_t>(little32(bytes, 18));
  const auto height = static_cast<int32_t>(little32(bytes, 22));
  // The lower limit on height also makes the negation below free of overflow.
  if (width < 1 || width > kMaxSplashSide || height == 0 || height < -kMaxSplashSide ||
      height > kMaxSplashSide) {
    return "the bitmap's size is out of range";
  }
  if (little16(bytes, 26) != 1 || little16(bytes, 28) != kSplashBitsPerPixel ||
      little32(bytes, 30) != 0) {
    return "the bitmap is not of 24-bit uncompressed pixels";
  }
  const uint32_t pixels = little32(bytes, 10);
  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
  // The order matters: once pixels is known to be within the entry, the subtraction cannot wrap.
  // With width 3 and height -2, a row is 9 bytes padded to 12, so 24 bytes must follow the pixel
  // offset.
  if (pixels < headers || pixels > bytes.length() ||
      rows * splashRowSize(width) > bytes.length() - pixels) {
    return "the bitmap's pixels lie beyond the entry";
  }
  return String();
}

String readSplashBitmap(RunContext& context, const FileIndex& index, const String& path) {
  for (int32_t i = 0; i < index.entryCount(); ++i) {
    const FileIndexEntry* entry = index.entryAt(i);
    if (entry->type() != kSplashImage) continue;
    String bytes;
    String fault = readEntry(path, *entry, bytes);
    if (fault.empty()) fault = splashBitmapFault(bytes);
    if (fault.empty()) return bytes;
    logMessage(context, "The splash image " + entry->name() + " is not shown: " + fault + ".",
               kLogWarning);
  }
  return String();
}

}  // namespace tw
