// What the JVM search asks of the machine it runs on: the fixed drives, the
// registry, the environment and a few answers of the file system. The
// search takes a Machine instead of calling the seam directly, so that its
// unit tests can give it an in-memory one (platform/testing/fake_machine.h)
// on both builds; realMachine() answers from the system through system.h.
#ifndef TW_PLATFORM_MACHINE_H_
#define TW_PLATFORM_MACHINE_H_

#include <cstdint>
#include <memory>

#include "base/string.h"
#include "base/string_list.h"
#include "platform/result.h"
#include "platform/system.h"

namespace tw {

class Machine {
 public:
  virtual ~Machine() = default;

  // ---- Drives and names ----

  // Appends the root of every fixed drive without its trailing separator,
  // as sys::fixedDriveRoots does. False when the machine lists no drive.
  virtual bool fixedDriveRoots(StringList& roots) = 0;

  // Whether file names compare without regard to letter case (the Windows
  // rule) rather than exactly (the Linux one).
  virtual bool namesIgnoreCase() const = 0;

  // ---- Environment ----

  // The value of an environment variable; false when it is not set.
  virtual bool environmentVariable(const char* name, String& value) = 0;

  // ---- Registry ----

  // Whether the launcher is a 32-bit program on 64-bit Windows, where the
  // registry has two views.
  virtual bool runsUnderWow64() = 0;

  // A registry key opened for reading; closed when the object ends.
  class RegistryKey {
   public:
    virtual ~RegistryKey() = default;
    // The text of a value (an empty name is the key's default value).
    virtual sys::Result readText(const String& valueName, String& text) = 0;
    // The name of subkey number index, in the system's order;
    // kErrorNoMoreItems past the last one.
    virtual sys::Result subkeyName(uint32_t index, String& name) = 0;
  };

  // Opens path below root in the given view; key is set on success only.
  virtual sys::Result openRegistryKey(sys::RegistryRoot root, const String& path,
                                      sys::RegistryView view,
                                      std::unique_ptr<RegistryKey>& key) = 0;

  // ---- File system ----

  // The attributes of a path (sys::fileAttributes).
  virtual sys::Result fileAttributes(const String& path, uint32_t& attributes) = 0;

  // Whether path names an existing directory, following links.
  virtual bool isDirectory(const String& path) = 0;

  // The path with every link in it resolved (sys::resolveLinks).
  virtual sys::Result resolveLinks(const String& path, String& resolved) = 0;

  // The identity of the file path names (sys::fileIdentity). Answered by
  // the system unless a machine knows better.
  virtual sys::Result fileIdentity(const String& path, sys::FileIdentity& identity) {
    return sys::fileIdentity(path, identity);
  }

  // A directory listing that has read its first entry.
  class DirectoryListing {
   public:
    virtual ~DirectoryListing() = default;
    // The next entry; kErrorNoMoreFiles at the end.
    virtual sys::Result next(sys::DirectoryEntry& entry) = 0;
  };

  // Starts listing pattern (a directory, empty or ending in a separator,
  // followed by "*") and reads its first entry into first; listing is set
  // on success only.
  virtual sys::Result listDirectory(const String& pattern, sys::DirectoryEntry& first,
                                    sys::DirectoryListing::Detail detail,
                                    std::unique_ptr<DirectoryListing>& listing) = 0;
};

// The machine the launcher runs on, answered through system.h.
Machine& realMachine();

}  // namespace tw

#endif  // TW_PLATFORM_MACHINE_H_
