// The real machine: each answer is one call of the platform seam, so this
// is the same code on both backends.
#include "platform/machine.h"

namespace tw {

namespace {

class SystemRegistryKey : public Machine::RegistryKey {
 public:
  // Not part of the interface: openRegistryKey calls it on the concrete type before handing the
  // object out, so callers receive only keys that did open.
  sys::Result open(sys::RegistryRoot root, const String& path, sys::RegistryView view) {
    return key_.open(root, path, view);
  }
  sys::Result readText(const String& valueName, String& text) override {
    return key_.readText(valueName, text);
  }
  sys::Result subkeyName(uint32_t index, String& name) override {
    return key_.subkeyName(index, name);
  }

 private:
  sys::RegistryKey key_;
};

class SystemListing : public Machine::DirectoryListing {
 public:
  // Fills first at once, so next goes on with the second entry.
  sys::Result open(const String& pattern, sys::DirectoryEntry& first,
                   sys::DirectoryListing::Detail detail) {
    return listing_.open(pattern, first, detail);
  }
  sys::Result next(sys::DirectoryEntry& entry) override { return listing_.next(entry); }

 private:
  sys::DirectoryListing listing_;
};

// fileIdentity is not overridden, since the base class already answers it from the system.
class SystemMachine : public Machine {
 public:
  // Reduces the Result to yes or no; the error code is dropped here.
  bool fixedDriveRoots(StringList& roots) override { return sys::fixedDriveRoots(roots).ok(); }

  // The separator tells the backend: a backslash means Windows, whose names ignore case.
  bool namesIgnoreCase() const override { return sys::kPathSeparator == '\\'; }

  bool environmentVariable(const char* name, String& value) override {
    return sys::getEnvironment(name, value);
  }

  bool runsUnderWow64() override { return sys::runsUnderWow64(); }

  sys::Result openRegistryKey(sys::RegistryRoot root, const String& path, sys::RegistryView view,
                              std::unique_ptr<RegistryKey>& key) override {
    auto opened = std::make_unique<SystemRegistryKey>();
    sys::Result result = opened->open(root, path, view);
    // Ownership moves out only on success; otherwise the new object is destroyed on return and the
    // caller's pointer stays as it was.
    if (result.ok()) key = std::move(opened);
    return result;
  }

  sys::Result fileAttributes(const String& path, uint32_t& attributes) override {
    return sys::fileAttributes(path, attributes);
  }

  bool isDirectory(const String& path) override { return sys::isDirectory(path); }

  sys::Result resolveLinks(const String& path, String& resolved) override {
    return sys::resolveLinks(path, resolved);
  }

  sys::Result listDirectory(const String& pattern, sys::DirectoryEntry& first,
                            sys::DirectoryListing::Detail detail,
                            std::unique_ptr<DirectoryListing>& listing) override {
    auto opened = std::make_unique<SystemListing>();
    sys::Result result = opened->open(pattern, first, detail);
    // As with registry keys, the caller gets the listing only after a successful open.
    if (result.ok()) listing = std::move(opened);
    return result;
  }
};

}  // namespace

// One per process: it holds no state, and every search may share it.
Machine& realMachine() {
  // Built at the first call and kept until the process ends, so callers may hold the reference.
  static SystemMachine machine;
  return machine;
}

}  // namespace tw
