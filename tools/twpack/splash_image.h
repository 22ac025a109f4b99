// The splash image of a windowed launcher as the packer stores it. The
// user gives a BMP or a PNG file; the packer decodes it and stores one plain
// bitmap (a BMP file: 24 bits a pixel, uncompressed, rows bottom-up), the
// form the launcher checks (payload/splash_bitmap.h) and draws with GDI
// alone, so that the stub carries no image decoder. Transparent parts are
// laid on white: the splash window has no shape of its own.
#ifndef TW_TOOLS_TWPACK_SPLASH_IMAGE_H_
#define TW_TOOLS_TWPACK_SPLASH_IMAGE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "base/string.h"
#include "payload/payload_writer.h"

namespace twpack {

// The largest image file the packer takes.
inline constexpr size_t kMaxSplashFileSize = 16u * 1024u * 1024u;

// The stored bitmap of an image file's bytes. Throws FormatError
// (image/byte_io.h) saying what is wrong: not a BMP or PNG, a damaged or
// unsupported one, or an image larger than the launcher draws.
std::string splashBitmap(const std::string& file);

// Reads the image file at path and returns its stored bitmap. Throws
// CommandError (bad input) naming path: the file cannot be read, it is
// larger than kMaxSplashFileSize, or splashBitmap refuses it.
std::string readSplashImage(const tw::String& path);

// Adds image, unless empty, to files as a splash entry (named as the image
// with the extension .bmp, with an id one above the highest), and stores
// every splash entry of files as its bitmap. Throws CommandError as
// readSplashImage does.
void addSplash(std::vector<tw::PackedFile>& files, const tw::String& image);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_SPLASH_IMAGE_H_
