// The unwind tables (.eh_frame) of a linked 32-bit Windows program, with
// each distinct common entry stored once. The linker copies the tables of
// every object and of every shared inline function as they are, each with
// a common entry (CIE) of its own, so a C++ program carries hundreds of
// identical ones; the frame entries (FDEs) can all point at the first.
#ifndef TW_TOOLS_TWPACK_IMAGE_FRAME_INFO_H_
#define TW_TOOLS_TWPACK_IMAGE_FRAME_INFO_H_

#include <cstdint>
#include <string>

#include "image/pe_image.h"

namespace twpack {

// The frame information frames, loaded at address rva, with every common
// entry that equals an earlier one left out and its frame entries pointed
// at the earlier one. Entries move, and the addresses they hold relative
// to themselves are adjusted, so that each still means the same code,
// personality routine and handler table. A zero length ends the tables
// the unwinder walks; entries after it (a program's last object may carry
// some) are kept the same way, merged only among themselves. The zeros
// after the last entry are left out. Throws FormatError
// for entries it cannot read, and for pointers of an encoding it does not
// move (anything but four-byte absolute or self-relative ones).
// Common entries whose personality routine is given through a pointer
// compare by the address that pointer holds in image, when there is one.
std::string mergedFrameInfo(const std::string& frames, uint32_t rva,
                            const PeImage* image = nullptr);

// The image with its .eh_frame merged as above and the section's file
// data shortened by the whole file-alignment units that frees; the later
// sections' file data move down, their addresses stay. The image as it is
// when it has no such section, nothing to free, or something the move
// would break: base relocations inside the tables, a certificate,
// sections whose file data lie inside the tables' section.
std::string withMergedFrameInfo(const PeImage& image);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_IMAGE_FRAME_INFO_H_
