// What unit tests need from the operating system that the launcher itself
// never does: counting open handles, holding a file open the way a running
// program or a virus scanner does, and chosen operations of system.h that
// fail or answer as a full disk would. Compiled into the unit tests only
// (with test_hooks.cpp and each backend's test_hooks.cpp), never into the
// shipped programs.
#ifndef TW_PLATFORM_TEST_HOOKS_H_
#define TW_PLATFORM_TEST_HOOKS_H_

#include <cstdint>

#include "base/string.h"
#include "platform/faults.h"
#include "platform/system.h"

namespace tw::sys::test_hooks {

// How many handles (file descriptors on Linux) the process holds open.
int openHandleCount();

// Holds an existing file open without sharing it, so that deleting or
// opening it fails with a sharing violation on Windows. Linux has no such
// lock: there hold() answers false.
class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile() { release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool hold(const String& path);
  void release();

 private:
  Handle handle_ = nullptr;
};

// Limits the size of the files the process writes, so that a write beyond
// it fails as on a full disk, while it lives (Linux: RLIMIT_FSIZE, with the
// signal of an oversized write ignored). Windows has no such limit: there
// apply() answers false.
class FileSizeLimit {
 public:
  FileSizeLimit() = default;
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool apply(uint64_t bytes);

 private:
  bool applied_ = false;
  uint64_t saved_ = 0;
};

// Makes (or removes) a directory in parent whose name is stem followed by
// an unpaired UTF-16 surrogate: a name the system lists but the launcher's
// strings cannot name again. Linux has no UTF-16 names, and a system that
// refuses such a name makes none: there it answers false.
bool makeUnpairedSurrogateDirectory(const String& parent, const String& stem);
bool removeUnpairedSurrogateDirectory(const String& parent, const String& stem);

// Makes link a symbolic link to the directory target. On Windows this
// works under Wine only, whose Unix links the system shows as directory
// links (reparse points); elsewhere it answers false.
bool makeDirectoryLink(const String& link, const String& target);

// Removes a symbolic link made by makeDirectoryLink, never what it points
// to (under Wine through the Unix rm, as Wine deletes no such link).
bool removeLink(const String& link);

using faults::Operation;

class ArmedHooks;

// While it lives, the next `times` calls of operation fail with error (a
// Win32 number, which the operation's result carries on both platforms); later calls
// work as usual. kEveryCall makes every call fail. With `after`, that many
// calls work before the failures begin. One failure per operation is
// armed at a time.
class InjectedFailure {
 public:
  static constexpr uint32_t kEveryCall = 0xFFFFFFFFu;

  InjectedFailure(Operation operation, uint32_t error, uint32_t times = kEveryCall,
                  uint32_t after = 0);
  ~InjectedFailure();
  InjectedFailure(const InjectedFailure&) = delete;
  InjectedFailure& operator=(const InjectedFailure&) = delete;

  // Calls of the operation while armed, and how many of them failed.
  uint32_t calls() const { return calls_; }
  uint32_t failures() const { return failures_; }

 private:
  friend class ArmedHooks;

  Operation operation_;
  uint32_t calls_ = 0;
  uint32_t failures_ = 0;
};

// While it lives, diskFreeSpace succeeds with this answer for any root
// (unless an InjectedFailure of kDiskFreeSpace comes first).
class FixedDiskSpace {
 public:
  explicit FixedDiskSpace(const DiskSpace& space);
  ~FixedDiskSpace();
  FixedDiskSpace(const FixedDiskSpace&) = delete;
  FixedDiskSpace& operator=(const FixedDiskSpace&) = delete;

  uint32_t calls() const { return calls_; }

 private:
  friend class ArmedHooks;

  DiskSpace space_;
  uint32_t calls_ = 0;
};

// While it lives, sleepMilliseconds returns at once and only counts the
// waits, so that retry loops can be tested at full speed.
class SkippedSleeps {
 public:
  SkippedSleeps();
  ~SkippedSleeps();
  SkippedSleeps(const SkippedSleeps&) = delete;
  SkippedSleeps& operator=(const SkippedSleeps&) = delete;

  uint32_t count() const { return count_; }
  uint64_t totalMilliseconds() const { return totalMilliseconds_; }

 private:
  friend class ArmedHooks;

  uint32_t count_ = 0;
  uint64_t totalMilliseconds_ = 0;
};

// Delivers an interrupt to this process as the system does (after
// watchForInterrupts): natively the signal, sent to the process itself; on
// Windows the console event of that type (CTRL_C_EVENT, ...), run through
// the launcher's control handler as the system runs it, on the calling
// thread. May be called from any thread.
void raiseInterrupt(int kind);

// Forgets the pending interrupt, so that the next test starts without one.
void clearInterrupt();

}  // namespace tw::sys::test_hooks

#endif  // TW_PLATFORM_TEST_HOOKS_H_
