// The certificate table of a signed Windows program, and so where the
// payload of a launcher file that was signed after packing ends.
//
// Signing appends a table of certificates behind the whole file, after up
// to seven zero bytes that align it to eight bytes, and records its file
// position and size in the security directory of the program image. The
// payload's trailer then lies in front of the table instead of at the end.
#ifndef TW_PAYLOAD_CERTIFICATE_TABLE_H_
#define TW_PAYLOAD_CERTIFICATE_TABLE_H_

#include <cstdint>

#include "platform/byte_reader.h"

namespace tw {

// Zero bytes that signing may put between the file and its table.
inline constexpr uint64_t kMaxCertificatePadding = 7;
// Launcher files end on this boundary, so that signing adds no padding.
inline constexpr uint64_t kPayloadAlignment = 8;

struct CertificateTable {
  uint64_t offset = 0;  // a file position, not an address in memory
  uint64_t size = 0;
};

// The table that the security directory of a program image (PE32 or PE32+)
// names; false when the file is no such image or its directory is empty.
// The table is not checked against the file.
bool certificateDirectory(ByteReader& reader, CertificateTable& table);

// Where the payload's trailer ends in a file of fileSize bytes: in front of
// the certificate table and its padding when the file is signed, at the end
// of the file otherwise. A table counts only when it is whole, ends at the
// end of the file, lies behind the image headers, and has the trailer and
// the index it names in front of it; any other security directory (damaged,
// outside the file, or followed by more bytes, as in a signed stub with a
// payload added) is ignored and the file reads from its end.
uint64_t payloadEnd(ByteReader& reader, uint64_t fileSize);

}  // namespace tw

#endif  // TW_PAYLOAD_CERTIFICATE_TABLE_H_
