// SHA-256 (FIPS 180-4), the hash that names a runtime archive in the file
// index: fed in pieces as the archive is written, so that nothing is read
// twice.
#ifndef TW_TOOLS_TWPACK_SHA256_H_
#define TW_TOOLS_TWPACK_SHA256_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace twpack {

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  Sha256();
  // Adds bytes to the message.
  void update(const void* bytes, size_t count);
  // The digest of everything added; the object is spent afterwards.
  Digest finish();

  // The digest as 64 lowercase hex digits.
  static std::string hex(const Digest& digest);
  // The hex digest of bytes in one call.
  static std::string hexOf(const std::string& bytes);

 private:
  void compress(const uint8_t* block);

  uint32_t state_[8];
  uint8_t block_[64];
  size_t filled_ = 0;   // bytes waiting in block_
  uint64_t total_ = 0;  // bytes added in all
};

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_SHA256_H_
