// What unit tests need from the operating system that the launcher itself
// never does: counting open handles, holding a file open the way a running
// program or a virus scanner does, drives and registry values made for one
// test, and chosen operations of system.h that fail or answer as a full
// disk would. Compiled into the unit tests only (with test_hooks.cpp and
// each backend's test_hooks.cpp), never into the shipped programs.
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

// Makes link a symbolic link to the directory target. On Windows this
// works under Wine only, whose Unix links the system shows as directory
// links (reparse points); elsewhere it answers false.
bool makeDirectoryLink(const String& link, const String& target);

// Drives of one test. While it lives, fixedDriveRoots lists exactly the
// drives added to it, in the order added: on Windows each is a new drive
// letter (DefineDosDeviceA, from P: on) that maps to the directory; on
// Linux the directory itself, through TW_DRIVE_ROOTS. On Windows the
// drives of all test processes are made one test at a time (a named
// mutex), as drive letters belong to the whole session.
class TestDrives {
 public:
  TestDrives();
  ~TestDrives();
  TestDrives(const TestDrives&) = delete;
  TestDrives& operator=(const TestDrives&) = delete;

  // Maps the next drive to directory and returns its root as
  // fixedDriveRoots reports it ("P:", or the directory on Linux); empty
  // when no drive could be made.
  String add(const String& directory);

 private:
  Handle lock_ = nullptr;
  String letters_;
  String roots_;
  String savedRoots_;
  bool hadRoots_ = false;
};

// Registry values of one test, in a key of this process's own below
// HKEY_CURRENT_USER, or below HKEY_LOCAL_MACHINE\SOFTWARE (whose 32-bit and
// 64-bit views differ on 64-bit Windows), deleted with everything below it
// in every view when the object ends. Linux has no registry: setText
// answers false.
class TestRegistry {
 public:
  explicit TestRegistry(RegistryRoot root = RegistryRoot::kCurrentUser);
  ~TestRegistry();
  TestRegistry(const TestRegistry&) = delete;
  TestRegistry& operator=(const TestRegistry&) = delete;

  // The key below the root that holds this test's keys.
  const String& baseKey() const { return baseKey_; }
  // The hive and the base key as a platform hint writes them
  // ("HKEY_CURRENT_USER\Software\...").
  String hintPrefix() const;

  // Writes the string value name (empty: the default value) of the key
  // baseKey() + "\\" + subKey in the given view, making the keys that are
  // missing.
  bool setText(const String& subKey, const String& name, const String& value,
               RegistryView view = RegistryView::kDefault);

 private:
  RegistryRoot root_;
  String baseKey_;
};

using faults::Operation;

class ArmedHooks;

// While it lives, the next `times` calls of operation fail with error (a
// Win32 number, which the operation's result carries on both platforms); later calls
// work as usual. kEveryCall makes every call fail. One failure per
// operation is armed at a time.
class InjectedFailure {
 public:
  static constexpr uint32_t kEveryCall = 0xFFFFFFFFu;

  InjectedFailure(Operation operation, uint32_t error, uint32_t times = kEveryCall);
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

}  // namespace tw::sys::test_hooks

#endif  // TW_PLATFORM_TEST_HOOKS_H_
