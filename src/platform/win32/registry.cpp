// Registry reads of the Win32 backend. ADVAPI32 is loaded at the first
// registry read, not at start-up: most runs never read the registry.
#include <cwchar>
#include <vector>

#include "platform/faults.h"
#include "platform/system.h"
#include "platform/win32/registry_keys.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

namespace internal {

HKEY registryRootKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kLocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::kCurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::kUsers:
      return HKEY_USERS;
    case RegistryRoot::kClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegistryRoot::kCurrentConfig:
      return HKEY_CURRENT_CONFIG;
  }
  // A value outside the enumeration falls back to the local machine's root.
  return HKEY_LOCAL_MACHINE;
}

REGSAM registryViewFlag(RegistryView view) {
  switch (view) {
    case RegistryView::k64Bit:
      return KEY_WOW64_64KEY;
    case RegistryView::k32Bit:
      return KEY_WOW64_32KEY;
    case RegistryView::kDefault:
      break;
  }
  // Without a flag, the system picks the view that belongs to the process.
  return 0;
}

}  // namespace internal

namespace {

// The longest key name the registry allows, with its NUL.
constexpr DWORD kMaxKeyNameLength = 256;

using OpenKey = LONG(WINAPI*)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
using QueryValue = LONG(WINAPI*)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
using CloseKey = LONG(WINAPI*)(HKEY);
using EnumerateKey = LONG(WINAPI*)(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPSTR, LPDWORD, PFILETIME);
using OpenKeyW = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
using QueryValueW = LONG(WINAPI*)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
using EnumerateKeyW = LONG(WINAPI*)(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPWSTR, LPDWORD,
                                    PFILETIME);

// A null openKey marks the whole table as unusable, with the reason in loadError. A null openKeyW
// only means that keys are opened through the ANSI function.
struct RegistryFunctions {
  OpenKey openKey = nullptr;
  QueryValue queryValue = nullptr;
  CloseKey closeKey = nullptr;
  EnumerateKey enumerateKey = nullptr;
  // The wide functions of the NT family; null on the 95/98/Me family.
  OpenKeyW openKeyW = nullptr;
  QueryValueW queryValueW = nullptr;
  EnumerateKeyW enumerateKeyW = nullptr;
  DWORD loadError = ERROR_SUCCESS;
};

// A name that the library lacks gives null, which registry() checks for after all lookups.
template <typename Function>
Function resolve(HMODULE library, const char* name) {
  // The usual cast of GetProcAddress's result to the function's own type.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The functions are looked up once per process and never change.
const RegistryFunctions& registry() {
  // The initialiser of a local static runs once, even when several threads arrive together. The
  // library is never freed, so the pointers stay valid until the process ends.
  static const RegistryFunctions functions = [] {
    RegistryFunctions loaded;
    HMODULE library = LoadLibraryA("advapi32.dll");
    if (library) {
      loaded.openKey = resolve<OpenKey>(library, "RegOpenKeyExA");
      loaded.queryValue = resolve<QueryValue>(library, "RegQueryValueExA");
      loaded.closeKey = resolve<CloseKey>(library, "RegCloseKey");
      loaded.enumerateKey = resolve<EnumerateKey>(library, "RegEnumKeyExA");
      if (useWideApi()) {
        loaded.openKeyW = resolve<OpenKeyW>(library, "RegOpenKeyExW");
        loaded.queryValueW = resolve<QueryValueW>(library, "RegQueryValueExW");
        loaded.enumerateKeyW = resolve<EnumerateKeyW>(library, "RegEnumKeyExW");
      }
    }
    // Unless all three wide functions were found, keys are opened the ANSI way. A key handle works
    // with both sets, so readText() and subkeyName() each go by their own pointer.
    if (!loaded.openKeyW || !loaded.queryValueW || !loaded.enumerateKeyW) {
      loaded.openKeyW = nullptr;
    }
    // The ANSI functions are required on the NT family too, and closeKey has no wide counterpart
    // at all. Clearing openKey makes open() fail, so handle_ stays null and the other methods
    // never reach a missing function.
    if (!loaded.openKey || !loaded.queryValue || !loaded.closeKey || !loaded.enumerateKey) {
      // Should no error be recorded, a fixed code stands in, so that the failure does not carry
      // ERROR_SUCCESS.
      loaded.loadError = GetLastError() ? GetLastError() : ERROR_PROC_NOT_FOUND;
      loaded.openKey = nullptr;
    }
    return loaded;
  }();
  return functions;
}

}  // namespace

// IsWow64Process is looked up at run time: Windows 95 to XP before SP2
// lack it, and they have no 64-bit views either.
bool runsUnderWow64() {
  using IsWow64ProcessCall = BOOL(WINAPI*)(HANDLE, PBOOL);
  // KERNEL32 is already in every Win32 process, so its handle is only looked up, with no reference
  // to give back.
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return false;
  auto isWow64Process = reinterpret_cast<IsWow64ProcessCall>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  BOOL wow64 = FALSE;
  // The order matters: the function must exist, then the call must succeed, and only then does
  // wow64 count. Any failure reads as false.
  return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

RegistryKey::~RegistryKey() { close(); }

// Can be called again on the same object. The earlier key is closed first, even if the new one
// then fails to open, and after a failure the object holds no key. Access is for reading only.
Result RegistryKey::open(RegistryRoot root, const String& path, RegistryView view) {
  close();
  const RegistryFunctions& functions = registry();
  if (!functions.openKey) return Result::failure(functions.loadError);
  HKEY opened = nullptr;
  const REGSAM access = KEY_READ | internal::registryViewFlag(view);
  // The temporary from toWide(path) lives until the whole statement ends, so its pointer is valid
  // during the call.
  LONG status = functions.openKeyW ? functions.openKeyW(internal::registryRootKey(root),
                                                        toWide(path).c_str(), 0, access, &opened)
                                   : functions.openKey(internal::registryRootKey(root), path.cStr(),
                                                       0, access, &opened);
  if (status != ERROR_SUCCESS) return Result::failure(static_cast<uint32_t>(status));
  handle_ = opened;
  return Result();
}

// The size is asked first, and asked again should the value grow between
// the two calls.
Result RegistryKey::readText(const String& valueName, String& text) {
  // The value's type is never asked for, so whatever bytes are stored are read as text up to the
  // first NUL. On failure text keeps its old content.
  if (!handle_) return Result::failure(ERROR_INVALID_HANDLE);
  HKEY key = static_cast<HKEY>(handle_);
  if (QueryValueW queryValueW = registry().queryValueW) {
    const std::wstring name = toWide(valueName);
    DWORD size = 0;
    LONG status = queryValueW(key, name.c_str(), nullptr, nullptr, nullptr, &size);
    std::vector<wchar_t> buffer;
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
      // Whole characters and a NUL after the data.
      buffer.assign(size / sizeof(wchar_t) + 2, L'\0');
      // Sizes are in bytes, and the call overwrites capacity, so size keeps the amount offered.
      // The two extra elements are not offered and cover data without a NUL or with an odd size:
      // 11 bytes get 5 + 2 = 7 elements, of which the last stays NUL.
      DWORD capacity = size;
      status = queryValueW(key, name.c_str(), nullptr, nullptr,
                           reinterpret_cast<BYTE*>(buffer.data()), &capacity);
      if (status == ERROR_SUCCESS) {
        // The length comes from the first NUL rather than from capacity, because stored strings
        // may or may not include their terminator. Of a list of strings only the first is
        // returned.
        text = fromWide(buffer.data(), wcslen(buffer.data()));
        return Result();
      }
      if (status != ERROR_MORE_DATA) break;
      // Takes the size reported if it is larger, and otherwise grows by itself, for example from
      // 100 to 264 bytes or from 0 to 64. The buffer thus gets larger with each retry.
      size = capacity > size ? capacity : size * 2 + 64;
    }
    return Result::failure(static_cast<uint32_t>(status));
  }
  DWORD size = 0;
  QueryValue queryValue = registry().queryValue;
  LONG status = queryValue(key, valueName.cStr(), nullptr, nullptr, nullptr, &size);
  std::vector<char> buffer;
  // Same loop as above in bytes, where one extra byte is enough for the NUL.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    buffer.assign(size + 1, '\0');  // the byte after the data stays NUL
    DWORD capacity = size;
    status = queryValue(key, valueName.cStr(), nullptr, nullptr,
                        reinterpret_cast<BYTE*>(buffer.data()), &capacity);
    if (status == ERROR_SUCCESS) {
      text = String(buffer.data());
      return Result();
    }
    if (status != ERROR_MORE_DATA) break;
    size = capacity > size ? capacity : size * 2 + 64;
  }
  return Result::failure(static_cast<uint32_t>(status));
}

// Subkeys are numbered from 0. An index past the last one comes back as a failure with
// ERROR_NO_MORE_ITEMS, which is how a caller that counts upwards finds the end.
Result RegistryKey::subkeyName(uint32_t index, String& name) {
  if (!handle_) return Result::failure(ERROR_INVALID_HANDLE);
  uint32_t injected;
  // An injected failure replaces the real call, so the registry is not touched.
  if (faults::injectedFailure(faults::Operation::kRegistrySubkeys, injected))
    return Result::failure(injected);
  if (EnumerateKeyW enumerateKeyW = registry().enumerateKeyW) {
    wchar_t wide[kMaxKeyNameLength];
    // Goes in as the buffer's size with room for the NUL and comes out as the name's length
    // without it, so it must be set anew before each call.
    DWORD length = kMaxKeyNameLength;
    LONG status = enumerateKeyW(static_cast<HKEY>(handle_), index, wide, &length, nullptr, nullptr,
                                nullptr, nullptr);
    if (status != ERROR_SUCCESS) return Result::failure(static_cast<uint32_t>(status));
    name = fromWide(wide, length);
    return Result();
  }
  char buffer[kMaxKeyNameLength];
  DWORD length = kMaxKeyNameLength;
  LONG status = registry().enumerateKey(static_cast<HKEY>(handle_), index, buffer, &length, nullptr,
                                        nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return Result::failure(static_cast<uint32_t>(status));
  name = String(buffer, length);
  return Result();
}

void RegistryKey::close() {
  // A handle exists only after open() succeeded, which requires closeKey to have been found.
  // Clearing handle_ makes a second close(), or the destructor after one, do nothing.
  if (handle_) registry().closeKey(static_cast<HKEY>(handle_));
  handle_ = nullptr;
}

}  // namespace tw::sys
