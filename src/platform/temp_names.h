// The temporary names both backends hand out: a prefix, one to four hex
// digits and ".TMP" in a given directory, each created exclusively, so that
// a name that exists as anything (a file, a folder, a link, dangling or
// not) is passed over and never taken as new.
#ifndef TW_PLATFORM_TEMP_NAMES_H_
#define TW_PLATFORM_TEMP_NAMES_H_

#include <cstdint>
#include <functional>

#include "base/string.h"
#include "platform/result.h"

namespace tw::sys {

// How many numbers there are: 1 ... 0xFFFF, as GetTempFileNameA uses them.
inline constexpr uint32_t kTempNameNumbers = 0xFFFF;

// The candidate name for a number: directory (with a separator added when
// it lacks one), prefix, the number in upper-case hex, ".TMP".
String tempNameCandidate(const String& directory, const char* prefix, uint32_t number);

// Asks create to make each candidate in turn, from number next on (0 counts
// as 1, and 0xFFFF is followed by 1), until one is made; name is then that
// candidate and next the number after it, where the following call starts.
// create answers success, kErrorFileExists or kErrorAlreadyExists when
// something of that name exists (the next number is tried), or any other
// failure, which ends the search with that error; kErrorFileNotFound and
// kErrorPathNotFound (the directory is missing) end it with kErrorDirectory,
// as GetTempFileNameA answers. Fails with kErrorFileExists once every number
// was tried, and with the injected error of the kTempFileName fault hook.
Result createTempName(const String& directory, const char* prefix, uint32_t& next,
                      const std::function<Result(const String& candidate)>& create, String& name);

}  // namespace tw::sys

#endif  // TW_PLATFORM_TEMP_NAMES_H_
