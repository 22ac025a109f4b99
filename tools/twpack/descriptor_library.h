// The JVM descriptors of examples/descriptors, built into the packer so
// that twpack app can name them by family ("adoptium", "linux", ...).
#ifndef TW_TOOLS_TWPACK_DESCRIPTOR_LIBRARY_H_
#define TW_TOOLS_TWPACK_DESCRIPTOR_LIBRARY_H_

namespace twpack {

struct LibraryDescriptor {
  const char* family;  // the file name without ".jvm"
  const char* text;    // the file's text
};

// In the order of the family names.
extern const LibraryDescriptor kLibraryDescriptors[];
extern const int kLibraryDescriptorCount;

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_DESCRIPTOR_LIBRARY_H_
