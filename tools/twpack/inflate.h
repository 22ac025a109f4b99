// The deflate decoder (RFC 1951) that reading a jar's manifest needs: jars
// store their entries compressed with it.
#ifndef TW_TOOLS_TWPACK_INFLATE_H_
#define TW_TOOLS_TWPACK_INFLATE_H_

#include <cstddef>
#include <string>

namespace twpack {

// The bytes that the raw deflate stream in compressed gives, at most limit
// of them. Throws FormatError (image/byte_io.h) for a damaged stream or
// output beyond limit.
std::string inflate(const std::string& compressed, size_t limit);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_INFLATE_H_
