/*
 * Walks the numbered names from the caller's next, handing each to create until one is made. Both
 * next and name are written only on success, so a failed call leaves them as they were.
 */
#include "platform/temp_names.h"

#include "base/numbers.h"
#include "base/paths.h"
#include "platform/faults.h"

namespace tw::sys {

namespace {

// The number after number, within 1 ... 0xFFFF.
uint32_t following(uint32_t number) { return number % kTempNameNumbers + 1; }

}  // namespace

String tempNameCandidate(const String& directory, const char* prefix, uint32_t number) {
  return withTrailingSeparator(directory) + prefix + hexadecimal(number) + ".TMP";
}

Result createTempName(const String& directory, const char* prefix, uint32_t& next,
                      const std::function<Result(const String& candidate)>& create, String& name) {
  uint32_t injected;
  if (faults::injectedFailure(faults::Operation::kTempFileName, injected)) {
    return Result::failure(injected, directory);
  }
  // A start outside 1 ... 0xFFFF, such as 0 or 0x10000, becomes 1.
  uint32_t number = next == 0 || next > kTempNameNumbers ? 1 : next;
  // Counting attempts, not comparing numbers, lets a walk from any start wrap past 0xFFFF and
  // still end after each number was tried once.
  for (uint32_t attempt = 0; attempt < kTempNameNumbers; ++attempt, number = following(number)) {
    const String candidate = tempNameCandidate(directory, prefix, number);
    const Result made = create(candidate);
    if (made.ok()) {
      next = following(number);
      name = candidate;
      return made;
    }
    if (made.is(kErrorFileExists) || made.is(kErrorAlreadyExists)) continue;
    if (made.is(kErrorFileNotFound) || made.is(kErrorPathNotFound)) {
      return Result::failure(kErrorDirectory, directory);
    }
    // The failure carries the directory, not the candidate.
    return Result::failure(made.code(), directory);
  }
  return Result::failure(kErrorFileExists, directory);
}

}  // namespace tw::sys
