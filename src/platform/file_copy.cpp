/*
 * Copies a byte range between two open files, reusing one caller-supplied buffer for each round.
 */
#include "platform/file_copy.h"

#include <algorithm>

namespace tw::sys {

Result copyThroughMemory(File& source, uint64_t position, File& target, uint32_t count,
                         char* scratch, uint32_t scratchSize, uint32_t& done) {
  while (done < count) {
    const uint32_t wanted = std::min(count - done, scratchSize);
    uint32_t got = 0;
    Result result = source.readAt(position + done, scratch, wanted, got);
    if (result.ok()) result = target.write(scratch, got);
    if (!result.ok()) return result;
    // Grows only after the write succeeded, so on failure done leaves out the failed block.
    done += got;
    if (got < wanted) break;
  }
  return Result();
}

}  // namespace tw::sys
