// Failures and answers that tests put in place of chosen operations of the
// platform seam. Both backends ask here at those operations first. The
// shipped programs hold no hooks: the pointer below stays null, and asking
// costs one load of it. The unit tests' build installs the hooks
// (test_hooks.h, test_hooks.cpp).
#ifndef TW_PLATFORM_FAULTS_H_
#define TW_PLATFORM_FAULTS_H_

#include <cstdint>

#include "platform/system.h"

namespace tw::sys::faults {

// The operations a test can make fail.
enum class Operation : uint32_t {
  kTempFileName,     // tempFileName and makeTempDirectory
  kListingOpen,      // DirectoryListing::open
  kListingNext,      // DirectoryListing::next
  kDiskFreeSpace,    // diskFreeSpace
  kFileWrite,        // File::write and copyFileBytes
  kRegistrySubkeys,  // RegistryKey::subkeyName
  kFileAttributes,   // fileAttributes
  kFileOpen,         // File::openForReading
  kFileCreate,       // File::createExclusively, createPrivately, replace and openForAppending
  kFileRead,         // File::read and readAt
  kFileClose,        // File::close
  kFileSize,         // File::size
};
inline constexpr uint32_t kOperationCount = 12;

// What a test build puts in place of the system's answers.
class Hooks {
 public:
  virtual ~Hooks() = default;
  // True when the operation is to fail now, with the Win32 number error.
  virtual bool takeFailure(Operation operation, uint32_t& error) = 0;
  // True when a test fixed the answer of diskFreeSpace.
  virtual bool takeDiskSpace(DiskSpace& space) = 0;
  // True when a test counts the sleeps instead of making them.
  virtual bool takeSleep(uint32_t milliseconds) = 0;
};

// The hooks of the running test; null in the shipped programs. Global
// because the backends' free functions, which have no context to carry it,
// must reach it at every operation a test may break.
extern Hooks* installedHooks;

// True when the operation is to fail now: error is the Win32 number it
// fails with.
inline bool injectedFailure(Operation operation, uint32_t& error) {
  return installedHooks != nullptr && installedHooks->takeFailure(operation, error);
}

// True when a test fixed the answer of diskFreeSpace; space is that answer.
inline bool fixedDiskSpace(DiskSpace& space) {
  return installedHooks != nullptr && installedHooks->takeDiskSpace(space);
}

// True when a test takes over the sleeps: the wait is counted, not made.
inline bool sleepSkipped(uint32_t milliseconds) {
  return installedHooks != nullptr && installedHooks->takeSleep(milliseconds);
}

}  // namespace tw::sys::faults

#endif  // TW_PLATFORM_FAULTS_H_
