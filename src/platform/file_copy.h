// The copy through memory that both backends' copyFileBytes use for the
// bytes the system does not copy itself.
#ifndef TW_PLATFORM_FILE_COPY_H_
#define TW_PLATFORM_FILE_COPY_H_

#include <cstdint>

#include "platform/system.h"

namespace tw::sys {

// Copies count bytes of source from position on to the end of target
// through scratch, scratchSize bytes at a time, adding them to done; stops
// early only at the end of source. Fails as the first failed read or write.
Result copyThroughMemory(File& source, uint64_t position, File& target, uint32_t count,
                         char* scratch, uint32_t scratchSize, uint32_t& done);

}  // namespace tw::sys

#endif  // TW_PLATFORM_FILE_COPY_H_
