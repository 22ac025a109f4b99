// The test registry of the Win32 build: real keys below a key of this
// process's own, written with the same root handles and view flags as the
// backend reads them with.
#include "platform/testing/test_registry.h"

#include <cstdio>

#include "base/paths.h"
#include "platform/win32/registry_keys.h"
#include "platform/win32/windows_api.h"

namespace tw::testing_support {

namespace {

using sys::internal::registryRootKey;
using sys::internal::registryViewFlag;

// RegDeleteKeyExA (XP x64 and later) deletes in a chosen view; without it
// there is only the one view.
LONG deleteKey(HKEY parent, const String& name, REGSAM view) {
  using DeleteKeyEx = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
  static auto deleteKeyEx = reinterpret_cast<DeleteKeyEx>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegDeleteKeyExA")));
  if (deleteKeyEx && view != 0) return deleteKeyEx(parent, name.cStr(), view, 0);
  return RegDeleteKeyA(parent, name.cStr());
}

// Deletes key and everything below it in one view (RegDeleteTree needs
// Vista).
void deleteKeyTree(HKEY parent, const String& name, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, name.cStr(), 0, KEY_READ | KEY_WRITE | view, &key) == ERROR_SUCCESS) {
    char child[256];
    DWORD length = sizeof child;
    while (RegEnumKeyExA(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS) {
      deleteKeyTree(key, String(child), view);
      length = sizeof child;
    }
    RegCloseKey(key);
  }
  deleteKey(parent, name, view);
}

}  // namespace

TestRegistry::TestRegistry(sys::RegistryRoot root) : root_(root) {
  char name[64];
  std::snprintf(name, sizeof name, "%s\\Tarrowind unit tests\\%lu",
                root == sys::RegistryRoot::kLocalMachine ? "SOFTWARE" : "Software",
                static_cast<unsigned long>(GetCurrentProcessId()));
  baseKey_ = name;
}

TestRegistry::~TestRegistry() {
  const String parent = directoryOf(baseKey_);
  const sys::RegistryView views[] = {sys::RegistryView::k64Bit, sys::RegistryView::k32Bit};
  const bool wow64 = sys::runsUnderWow64();
  for (sys::RegistryView view : views) {
    if (!wow64 && view != views[0]) break;
    const REGSAM flag = wow64 ? registryViewFlag(view) : 0;
    deleteKeyTree(registryRootKey(root_), baseKey_, flag);
    // The shared parent goes too once no other test process uses it.
    deleteKey(registryRootKey(root_), parent, flag);
  }
}

String TestRegistry::hintPrefix() const {
  return String(root_ == sys::RegistryRoot::kLocalMachine ? "HKEY_LOCAL_MACHINE\\"
                                                          : "HKEY_CURRENT_USER\\") +
         baseKey_;
}

bool TestRegistry::setText(const String& subKey, const String& name, const String& value,
                           sys::RegistryView view) {
  String path = subKey.empty() ? baseKey_ : baseKey_ + "\\" + subKey;
  HKEY key = nullptr;
  if (RegCreateKeyExA(registryRootKey(root_), path.cStr(), 0, nullptr, 0,
                      KEY_WRITE | registryViewFlag(view), nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LONG status = RegSetValueExA(key, name.empty() ? nullptr : name.cStr(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.cStr()), value.length() + 1);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

}  // namespace tw::testing_support
