#include "discovery/platform_hint.h"

#include "base/exceptions.h"
#include "core/log.h"
#include "core/message_text.h"
#include "discovery/hint_patterns.h"
#include "discovery/version_order.h"

namespace tw {

namespace {

constexpr uint32_t kTextInvalidHive = 27;
constexpr uint32_t kTextInvalidPlatformHint = 28;
constexpr char kKeySeparator = '\\';
constexpr char kAnySubkey[] = "*";

struct HiveName {
  const char* name;
  sys::RegistryRoot root;
};

const HiveName kHives[] = {
    {"HKEY_LOCAL_MACHINE", sys::RegistryRoot::kLocalMachine},
    {"HKEY_CURRENT_USER", sys::RegistryRoot::kCurrentUser},
    {"HKEY_USERS", sys::RegistryRoot::kUsers},
    {"HKEY_CLASSES_ROOT", sys::RegistryRoot::kClassesRoot},
    {"HKEY_CURRENT_CONFIG", sys::RegistryRoot::kCurrentConfig},
};

// One view of the machine's registry below one root.
struct RegistryPlace {
  Machine& machine;
  sys::RegistryRoot root;
  sys::RegistryView view;
};

// Reads valueName of key; 0 or the error code of the failing call.
uint32_t readValue(const RegistryPlace& place, const String& key, const String& valueName,
                   String& text, bool& opened) {
  std::unique_ptr<Machine::RegistryKey> registryKey;
  sys::Result result = place.machine.openRegistryKey(place.root, key, place.view, registryKey);
  opened = result.ok();
  if (!opened) return result.code();
  return registryKey->readText(valueName, text).code();
}

// The value, or when the key opens but the value cannot be read, the
// default value of the key named by key and valueName together.
uint32_t readValueOrDefault(const RegistryPlace& place, const String& key, const String& valueName,
                            const String& keyWithValueName, String& home) {
  bool opened = false;
  uint32_t error = readValue(place, key, valueName, home, opened);
  if (error != 0 && opened) {
    home = String();
    error = readValue(place, keyWithValueName, String(), home, opened);
  }
  return error;
}

void warnUnreadable(RunContext& context, uint32_t error) {
  logMessage(context, formatText(kTextInvalidPlatformHint, {systemErrorText(error).cStr()}),
             kLogWarning);
}

String joinKey(const String& path, const String& name) {
  return path.empty() ? name : path + "\\" + name;
}

bool hasAnySubkeySegment(const String& key) {
  const StringList segments = splitAt(key, kKeySeparator);
  for (int32_t i = 0; i < segments.count(); ++i) {
    if (segments.at(i) == kAnySubkey) return true;
  }
  return false;
}

// The keys a key path with "*" segments names in one view, newest first
// at each "*", depth first.
class KeyPatternExpansion {
 public:
  KeyPatternExpansion(RunContext& context, const String& hint, const RegistryPlace& place,
                      const String& key)
      : context_(context),
        hint_(hint),
        place_(place),
        segments_(splitAt(key, kKeySeparator)),
        limits_(context, hint, "keys") {}

  // The error of the key before the first pattern, 0 when it opened.
  std::vector<String> keys(uint32_t& error) {
    expand(String(), 0);
    error = prefixError_;
    return std::move(keys_);
  }

 private:
  void expand(const String& prefix, int32_t index) {
    if (limits_.matchesFull()) return;
    String path = prefix;
    int32_t at = index;
    for (; at < segments_.count() && segments_.at(at) != kAnySubkey; ++at) {
      path = joinKey(path, segments_.at(at));
    }
    if (at == segments_.count()) {
      if (limits_.roomForMatch(static_cast<uint32_t>(keys_.size()))) keys_.push_back(path);
      return;
    }
    std::vector<String> names;
    if (limits_.listingStopped() || !listSubkeys(path, index == 0, names)) return;
    sortNewestFirst(names, true);
    for (const String& name : names) expand(joinKey(path, name), at + 1);
  }

  // The subkeys of path. A key that does not open is what the hint names
  // before its first pattern (an unreadable hint, as any other) or a
  // subkey that lacks the rest of the path (passed over).
  bool listSubkeys(const String& path, bool beforeFirstPattern, std::vector<String>& names) {
    std::unique_ptr<Machine::RegistryKey> key;
    uint32_t error = place_.machine.openRegistryKey(place_.root, path, place_.view, key).code();
    if (error != 0) {
      if (beforeFirstPattern) prefixError_ = error;
      return false;
    }
    for (uint32_t i = 0;; ++i) {
      String name;
      error = key->subkeyName(i, name).code();
      if (error == sys::kErrorNoMoreItems) return true;
      if (error != 0) {
        logMessage(context_,
                   "Unable to list the subkeys of " + path + " for platform hint " + hint_ + ": " +
                       systemErrorText(error),
                   kLogWarning);
        return false;
      }
      if (!limits_.countListed()) return true;
      names.push_back(name);
    }
  }

  RunContext& context_;
  const String& hint_;
  const RegistryPlace& place_;
  StringList segments_;
  PatternLimits limits_;
  std::vector<String> keys_;
  uint32_t prefixError_ = 0;
};

// A home that an earlier view gave already is not given again (keys
// outside HKEY_LOCAL_MACHINE\SOFTWARE are the same in both views).
void appendHome(std::vector<ResolvedHome>& homes, const String& home, const String& location,
                sys::RegistryView view) {
  if (home.empty()) return;
  for (const ResolvedHome& known : homes) {
    if (known.home == home) return;
  }
  homes.push_back({home, location, view});
}

// Appends what the hint names in one view; returns 0 when the hint could be
// read there (even when it named nothing), otherwise the error code.
uint32_t resolveInView(RunContext& context, const String& hint, const PlatformHintParts& parts,
                       const RegistryPlace& place, std::vector<ResolvedHome>& homes) {
  if (!hasAnySubkeySegment(parts.key)) {
    String home;
    uint32_t error =
        readValueOrDefault(place, parts.key, parts.valueName, parts.keyWithValueName, home);
    if (error == 0) appendHome(homes, home, hint, place.view);
    return error;
  }
  uint32_t error = 0;
  const String start = (hint[0] == kKeySeparator ? "\\" : "") + parts.hive + "\\";
  for (const String& key : KeyPatternExpansion(context, hint, place, parts.key).keys(error)) {
    String home;
    const String keyWithValueName = key + "\\" + parts.valueName;
    if (readValueOrDefault(place, key, parts.valueName, keyWithValueName, home) == 0) {
      appendHome(homes, home, start + keyWithValueName, place.view);
    }
  }
  return error;
}

}  // namespace

PlatformHintParts splitPlatformHint(const String& hint) {
  PlatformHintParts parts;
  uint32_t start = (!hint.empty() && hint[0] == '\\') ? 1 : 0;
  uint32_t afterHive = hint.find('\\', start);
  if (afterHive == String::npos) return parts;
  parts.hive = hint.substr(start, afterHive - start);
  parts.keyWithValueName = hint.substr(afterHive + 1);
  uint32_t last = hint.rfind('\\');
  parts.valueName = hint.substr(last + 1);
  if (last > afterHive) parts.key = hint.substr(afterHive + 1, last - afterHive - 1);
  return parts;
}

bool registryRootOf(const String& hive, sys::RegistryRoot& root) {
  for (const HiveName& known : kHives) {
    if (hive == known.name) {
      root = known.root;
      return true;
    }
  }
  return false;
}

std::vector<sys::RegistryView> registryViews(Machine& machine) {
  if (machine.runsUnderWow64()) return {sys::RegistryView::k64Bit, sys::RegistryView::k32Bit};
  return {sys::RegistryView::kDefault};
}

void resolvePlatformHint(RunContext& context, Machine& machine, const String& hint,
                         std::vector<ResolvedHome>& homes) {
  if (hint.empty()) return;
  PlatformHintParts parts = splitPlatformHint(hint);
  sys::RegistryRoot root;
  if (!registryRootOf(parts.hive, root)) {
    throw LauncherException(formatText(kTextInvalidHive, {parts.hive.cStr(), hint.cStr()}));
  }
  // A hint that some view can read is no warning: under WOW64 most keys
  // are in one view only.
  uint32_t firstError = 0;
  bool readSomewhere = false;
  for (sys::RegistryView view : registryViews(machine)) {
    const uint32_t error =
        resolveInView(context, hint, parts, RegistryPlace{machine, root, view}, homes);
    if (error == 0) readSomewhere = true;
    if (error != 0 && firstError == 0) firstError = error;
  }
  if (!readSomewhere) warnUnreadable(context, firstError);
}

}  // namespace tw
