// An in-memory machine for unit tests of the JVM search: drives, registry
// keys and values in each view, environment variables, and a file tree of
// directories, files and links, all made by the test. It follows the
// letter-case rule it is given (Windows or Linux) whichever build runs it,
// and each answer it gives carries the error number the real system's
// would.
#ifndef TW_PLATFORM_TESTING_FAKE_MACHINE_H_
#define TW_PLATFORM_TESTING_FAKE_MACHINE_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "platform/machine.h"

namespace tw::testing_support {

class FakeMachine : public Machine {
 public:
  enum class Rules { kWindows, kLinux };

  // The rules of the build by default.
  explicit FakeMachine(Rules rules = kPathSeparator == '\\' ? Rules::kWindows : Rules::kLinux)
      : ignoreCase_(rules == Rules::kWindows) {}

  // ---- Set-up ----

  // Drives in the order listed; without any, fixedDriveRoots fails.
  void addDrive(const String& root) { drives_.append(root); }
  void setWow64(bool wow64) { wow64_ = wow64; }
  void setVariable(const char* name, const String& value) { variables_[name] = value; }

  // A string value (empty name: the default value) of key below root in
  // one view; the key and those above it are made as needed, each new
  // subkey listed after its elder siblings.
  void setRegistryText(sys::RegistryRoot root, sys::RegistryView view, const String& key,
                       const String& name, const String& value) {
    makeKey(root, view, key).values[upper(name)] = value;
  }
  // Listing the subkeys of key fails with error.
  void failSubkeys(sys::RegistryRoot root, sys::RegistryView view, const String& key,
                   uint32_t error) {
    makeKey(root, view, key).listingError = error;
  }

  // A directory, a file or a link (to a directory or file, possibly
  // missing) at path; the directories above it are made as needed.
  void addDirectory(const String& path) { addNode(path, Node{Kind::kDirectory}); }
  void addFile(const String& path) { addNode(path, Node{Kind::kFile}); }
  void addLink(const String& path, const String& target) {
    Node link{Kind::kLink};
    link.target = target;
    addNode(path, link);
  }
  // Every answer about path (attributes, listing) fails with error.
  void failPath(const String& path, uint32_t error) {
    addNode(path, Node{Kind::kDirectory});
    nodes_[keyOf(path)].error = error;
  }

  // The identity fileIdentity answers for path (exactly as written); a
  // path without one fails with kErrorFileNotFound.
  void setFileIdentity(const String& path, const sys::FileIdentity& identity) {
    identities_[keyOf(path)] = identity;
  }

  // ---- Machine ----

  bool fixedDriveRoots(StringList& roots) override {
    for (int32_t i = 0; i < drives_.count(); ++i) roots.append(drives_.at(i));
    return drives_.count() > 0;
  }

  bool namesIgnoreCase() const override { return ignoreCase_; }

  bool environmentVariable(const char* name, String& value) override {
    auto found = variables_.find(name);
    if (found == variables_.end()) return false;
    value = found->second;
    return true;
  }

  bool runsUnderWow64() override { return wow64_; }

  sys::Result openRegistryKey(sys::RegistryRoot root, const String& path, sys::RegistryView view,
                              std::unique_ptr<RegistryKey>& key) override {
    const FakeKey* found = findKey(root, view, path);
    if (!found) return sys::Result::failure(sys::kErrorFileNotFound);
    key = std::make_unique<OpenedKey>(*found);
    return sys::Result::success();
  }

  sys::Result fileAttributes(const String& path, uint32_t& attributes) override {
    const Node* node = findNode(path);
    if (!node) return sys::Result::failure(missingError(path), path);
    if (node->error) return sys::Result::failure(node->error, path);
    attributes = attributesOf(path, *node);
    return sys::Result::success();
  }

  bool isDirectory(const String& path) override {
    String resolved;
    if (!resolveLinks(path, resolved).ok()) return false;
    const Node* node = findNode(resolved);
    return node && node->kind == Kind::kDirectory;
  }

  sys::Result resolveLinks(const String& path, String& resolved) override {
    String current = withoutTrailingSeparators(path);
    // A path through more links than this goes in circles.
    for (int hops = 0; hops < 32; ++hops) {
      String linkPath;
      const Node* link = firstLinkOn(current, linkPath);
      if (!link) {
        if (!findNode(current)) return sys::Result::failure(missingError(current), path);
        resolved = current;
        return sys::Result::success();
      }
      current = link->target + current.substr(linkPath.length());
    }
    return sys::Result::failure(sys::kErrorFileNotFound, path);
  }

  sys::Result listDirectory(const String& pattern, sys::DirectoryEntry& first,
                            sys::DirectoryListing::Detail,
                            std::unique_ptr<DirectoryListing>& listing) override {
    const String directory = withoutTrailingSeparators(pattern.substr(0, pattern.length() - 1));
    String resolved;
    sys::Result result = resolveLinks(directory, resolved);
    if (!result.ok()) return sys::Result::failure(sys::kErrorPathNotFound, directory);
    const Node* node = findNode(resolved);
    if (node->error) return sys::Result::failure(node->error, directory);
    if (node->kind != Kind::kDirectory)
      return sys::Result::failure(sys::kErrorDirectory, directory);
    auto opened = std::make_unique<Listing>();
    for (const std::string& child : node->children) {
      const String childPath = joinPath(resolved, String(child.c_str()));
      opened->entries.push_back(
          {String(child.c_str()), attributesOf(childPath, *findNode(childPath))});
    }
    opened->error = node->listingError;
    opened->skipped = node->unnamable;
    result = opened->next(first);
    if (!result.ok()) return result;
    listing = std::move(opened);
    return sys::Result::success();
  }

  sys::Result fileIdentity(const String& path, sys::FileIdentity& identity) override {
    auto found = identities_.find(keyOf(path));
    if (found == identities_.end()) return sys::Result::failure(sys::kErrorFileNotFound, path);
    identity = found->second;
    return sys::Result::success();
  }

  // Listing the entries of path breaks off with error after those there.
  void failListingAfterEntries(const String& path, uint32_t error) {
    addNode(path, Node{Kind::kDirectory});
    nodes_[keyOf(path)].listingError = error;
  }

  // The listing of the directory at path passes over a name that cannot be
  // named again, shown as shownName, before its first entry.
  void addUnnamableName(const String& path, const String& shownName) {
    addNode(path, Node{Kind::kDirectory});
    nodes_[keyOf(path)].unnamable.push_back(shownName);
  }

 private:
  enum class Kind { kDirectory, kFile, kLink };

  struct Node {
    Kind kind;
    String target;                      // of a link
    uint32_t error = 0;                 // of every answer about it
    uint32_t listingError = 0;          // that ends its listing
    std::vector<String> unnamable;      // names its listing passes over
    std::vector<std::string> children;  // names, in the order made
  };

  struct FakeKey {
    std::map<std::string, String> values;  // by upper-case name
    std::vector<std::string> subkeys;      // names as written, in the order made
    uint32_t listingError = 0;
  };

  class OpenedKey : public RegistryKey {
   public:
    explicit OpenedKey(const FakeKey& key) : key_(key) {}
    sys::Result readText(const String& valueName, String& text) override {
      auto found = key_.values.find(upper(valueName));
      if (found == key_.values.end()) return sys::Result::failure(sys::kErrorFileNotFound);
      text = found->second;
      return sys::Result::success();
    }
    sys::Result subkeyName(uint32_t index, String& name) override {
      if (key_.listingError) return sys::Result::failure(key_.listingError);
      if (index >= key_.subkeys.size()) return sys::Result::failure(sys::kErrorNoMoreItems);
      name = String(key_.subkeys[index].c_str());
      return sys::Result::success();
    }

   private:
    const FakeKey& key_;
  };

  class Listing : public DirectoryListing {
   public:
    sys::Result next(sys::DirectoryEntry& entry) override {
      std::vector<String> passed;
      passed.swap(skipped);  // reported with the first entry, or with the end
      if (at < entries.size()) {
        entry = entries[at++];
        entry.skippedNames = std::move(passed);
        return sys::Result::success();
      }
      entry.skippedNames = std::move(passed);
      return sys::Result::failure(error ? error : uint32_t{sys::kErrorNoMoreFiles});
    }
    std::vector<sys::DirectoryEntry> entries;
    std::vector<String> skipped;
    size_t at = 0;
    uint32_t error = 0;
  };

  static std::string upper(const String& text) {
    std::string result = text.str();
    for (char& c : result) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
  }

  std::string keyOf(const String& path) const {
    const String trimmed = withoutTrailingSeparators(path);
    return ignoreCase_ ? upper(trimmed) : trimmed.str();
  }

  const Node* findNode(const String& path) const {
    auto found = nodes_.find(keyOf(path));
    return found == nodes_.end() ? nullptr : &found->second;
  }

  // kErrorPathNotFound when the directory above path is missing too.
  uint32_t missingError(const String& path) const {
    const String parent = directoryOf(withoutTrailingSeparators(path));
    return parent.empty() || findNode(parent) ? sys::kErrorFileNotFound : sys::kErrorPathNotFound;
  }

  // The first link on the way to path (path itself included).
  const Node* firstLinkOn(const String& path, String& linkPath) const {
    for (uint32_t end = 1; end <= path.length(); ++end) {
      if (end < path.length() && path[end] != kPathSeparator) continue;
      const Node* node = findNode(path.substr(0, end));
      if (node && node->kind == Kind::kLink) {
        linkPath = path.substr(0, end);
        return node;
      }
    }
    return nullptr;
  }

  // As the systems report them: on Linux a link is never a directory, on
  // Windows a link to a directory is a directory that is a reparse point.
  uint32_t attributesOf(const String& path, const Node& node) {
    switch (node.kind) {
      case Kind::kDirectory:
        return sys::kAttributeDirectory;
      case Kind::kFile:
        return sys::kAttributeNormal;
      case Kind::kLink:
        break;
    }
    if (kPathSeparator == '\\' && isDirectory(path)) {
      return sys::kAttributeDirectory | sys::kAttributeReparsePoint;
    }
    return sys::kAttributeReparsePoint;
  }

  void addNode(const String& path, const Node& node) {
    const String trimmed = withoutTrailingSeparators(path);
    const std::string key = keyOf(trimmed);
    if (nodes_.count(key)) {
      if (node.kind != Kind::kDirectory) nodes_[key] = node;
      return;
    }
    const uint32_t separator = trimmed.findLastOf(String(1, kPathSeparator).cStr());
    if (separator != String::npos && separator > 0) {
      const String parent = trimmed.substr(0, separator);
      addNode(parent, Node{Kind::kDirectory});
      nodes_[keyOf(parent)].children.push_back(trimmed.substr(separator + 1).str());
    } else if (separator == 0 && trimmed.length() > 1) {
      addNode(trimmed.substr(0, 1), Node{Kind::kDirectory});
      nodes_[keyOf(trimmed.substr(0, 1))].children.push_back(trimmed.substr(1).str());
    }
    nodes_[key] = node;
  }

  using KeyName = std::pair<int, std::string>;  // root and view, upper-case path

  FakeKey& makeKey(sys::RegistryRoot root, sys::RegistryView view, const String& path) {
    const int space = static_cast<int>(root) * 8 + static_cast<int>(view);
    const std::string name = upper(path);
    auto found = keys_.find({space, name});
    if (found != keys_.end()) return found->second;
    const uint32_t separator = path.findLastOf("\\");
    if (separator != String::npos) {
      makeKey(root, view, path.substr(0, separator))
          .subkeys.push_back(path.substr(separator + 1).str());
    } else if (!path.empty()) {
      makeKey(root, view, String()).subkeys.push_back(path.str());
    }
    return keys_[{space, name}];
  }

  const FakeKey* findKey(sys::RegistryRoot root, sys::RegistryView view, const String& path) const {
    const int space = static_cast<int>(root) * 8 + static_cast<int>(view);
    auto found = keys_.find({space, upper(path)});
    return found == keys_.end() ? nullptr : &found->second;
  }

  bool ignoreCase_;
  bool wow64_ = false;
  StringList drives_;
  std::map<std::string, String> variables_;
  std::map<std::string, Node> nodes_;  // by path, upper-case under Windows rules
  std::map<KeyName, FakeKey> keys_;
  std::map<std::string, sys::FileIdentity> identities_;  // by path, as nodes_
};

// The real machine with the drives of one test: until the first drive is
// added it lists the real drives, afterwards exactly the directories added,
// in that order, so that a scan stays inside a test's own files.
class MachineWithTestDrives : public Machine {
 public:
  // Returns the root as fixedDriveRoots lists it: the directory itself.
  String addDrive(const String& directory) {
    drives_.append(directory);
    return directory;
  }

  bool fixedDriveRoots(StringList& roots) override {
    if (drives_.count() == 0) return real_.fixedDriveRoots(roots);
    for (int32_t i = 0; i < drives_.count(); ++i) roots.append(drives_.at(i));
    return true;
  }
  bool namesIgnoreCase() const override { return real_.namesIgnoreCase(); }
  bool environmentVariable(const char* name, String& value) override {
    return real_.environmentVariable(name, value);
  }
  bool runsUnderWow64() override { return real_.runsUnderWow64(); }
  sys::Result openRegistryKey(sys::RegistryRoot root, const String& path, sys::RegistryView view,
                              std::unique_ptr<RegistryKey>& key) override {
    return real_.openRegistryKey(root, path, view, key);
  }
  sys::Result fileAttributes(const String& path, uint32_t& attributes) override {
    return real_.fileAttributes(path, attributes);
  }
  bool isDirectory(const String& path) override { return real_.isDirectory(path); }
  sys::Result resolveLinks(const String& path, String& resolved) override {
    return real_.resolveLinks(path, resolved);
  }
  sys::Result listDirectory(const String& pattern, sys::DirectoryEntry& first,
                            sys::DirectoryListing::Detail detail,
                            std::unique_ptr<DirectoryListing>& listing) override {
    return real_.listDirectory(pattern, first, detail, listing);
  }

 private:
  Machine& real_ = realMachine();
  StringList drives_;
};

}  // namespace tw::testing_support

#endif  // TW_PLATFORM_TESTING_FAKE_MACHINE_H_
