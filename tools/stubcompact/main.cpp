// stubcompact: a build step for the Windows launcher stub. The resource
// compiler writes one copy of a resource's data for every language id that
// carries it, and the string table keeps the same blocks under several
// ids (a language's neutral sublanguage, regional variants). This tool
// writes the stub's resource section again through the packer's resource
// writer, which stores each distinct block once, and checks that the new
// image reads back as the same resources. Before that it stores each
// distinct common entry of the unwind tables once, which the linker keeps
// for every object and every shared inline function.
//
//   stubcompact IN OUT     writes the compacted image of IN to OUT
//
// Exit value 0, or 1 with a message on standard error.
#include <cstdio>
#include <string>

#include "base/string.h"
#include "image/byte_io.h"
#include "image/frame_info.h"
#include "image/pe_image.h"
#include "image/resource_tree.h"
#include "platform/system.h"

namespace {

struct Failure {
  std::string message;
};

std::string readImage(const tw::String& path) {
  tw::sys::File in;
  uint64_t size = 0;
  if (!in.openForReading(path).ok() || !in.size(size).ok() || size > 0xFFFFFFFFu) {
    throw Failure{path.str() + ": cannot read the file"};
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  uint32_t done = 0;
  if (!in.readAt(0, bytes.data(), static_cast<uint32_t>(size), done).ok() || done != size) {
    throw Failure{path.str() + ": cannot read the file"};
  }
  return bytes;
}

void writeImage(const tw::String& path, const std::string& bytes) {
  tw::sys::File out;
  if (!out.replace(path).ok() ||
      !out.write(bytes.data(), static_cast<uint32_t>(bytes.size())).ok() || !out.close().ok()) {
    throw Failure{path.str() + ": cannot write the file"};
  }
}

std::string compacted(const std::string& linked) {
  const std::string bytes = twpack::withMergedFrameInfo(twpack::PeImage(linked));
  const twpack::PeImage image(bytes);
  const twpack::ResourceTree tree = twpack::readResourceTree(image);
  std::string result =
      image.withResources([&tree](uint32_t rva) { return twpack::writeResourceTree(tree, rva); });
  if (twpack::readResourceTree(twpack::PeImage(result)) != tree) {
    throw twpack::FormatError("the new image does not read back as the same resources");
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: stubcompact IN OUT\n", stderr);
    return 1;
  }
  const tw::String in(argv[1]);
  const tw::String out(argv[2]);
  try {
    const std::string bytes = readImage(in);
    std::string result;
    try {
      result = compacted(bytes);
    } catch (const twpack::FormatError& fault) {
      throw Failure{in.str() + ": " + fault.reason()};
    }
    writeImage(out, result);
    std::printf("stubcompact: %s: %zu bytes, %zu before\n", in.cStr(), result.size(), bytes.size());
    return 0;
  } catch (const Failure& failure) {
    std::fprintf(stderr, "stubcompact: %s\n", failure.message.c_str());
    return 1;
  }
}
