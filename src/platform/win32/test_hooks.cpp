#include "platform/test_hooks.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "platform/win32/test_drive_letters.h"
#include "platform/win32/windows_api.h"

namespace tw::sys::test_hooks {

namespace {

// Letters well above those of real disks and optical drives.
constexpr char kFirstTestDrive = 'P';
constexpr char kLastTestDrive = 'Y';
constexpr char kDrivesMutexName[] = "TarrowindUnitTestDrives";

bool letterInUse(char letter) {
  char device[3] = {letter, ':', '\0'};
  char target[MAX_PATH];
  return QueryDosDeviceA(device, target, MAX_PATH) != 0;
}

REGSAM viewFlag(RegistryView view) {
  switch (view) {
    case RegistryView::k64Bit:
      return KEY_WOW64_64KEY;
    case RegistryView::k32Bit:
      return KEY_WOW64_32KEY;
    case RegistryView::kDefault:
      break;
  }
  return 0;
}

HKEY rootKey(RegistryRoot root) {
  return root == RegistryRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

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

// The Unix name of a path under Wine (wine_get_unix_file_name); empty
// elsewhere.
std::string unixFileName(const String& path) {
  using UnixFileName = char*(CDECL*)(const WCHAR*);
  auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return std::string();
  int length = MultiByteToWideChar(CP_ACP, 0, path.cStr(), -1, nullptr, 0);
  std::vector<WCHAR> wide(static_cast<size_t>(length > 0 ? length : 1), 0);
  MultiByteToWideChar(CP_ACP, 0, path.cStr(), -1, wide.data(), length);
  char* converted = convert(wide.data());
  if (!converted) return std::string();
  std::string result(converted);
  HeapFree(GetProcessHeap(), 0, converted);
  return result;
}

bool isDirectoryLink(const String& path) {
  DWORD attributes = GetFileAttributesA(path.cStr());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Runs a Unix command under Wine and waits until done() holds (about five
// seconds at most): Wine starts Unix programs but gives no handle to wait
// for. Arguments are split by the Windows rules.
bool runUnixCommand(std::string command, const std::function<bool()>& done) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  // For a Unix program Wine gives no process handle and leaves garbage in
  // the thread handle, which must not be closed.
  if (process.hProcess) {
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  for (int attempt = 0; attempt < 100 && !done(); ++attempt) Sleep(50);
  return done();
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Wine's drive letters are links in $WINEPREFIX/dosdevices, the directory
// that holds the link c: of the system drive.
std::string wineDriveLink(char letter) {
  std::string systemDrive = unixFileName("C:\\");
  const std::string suffix = "/c:/";
  if (systemDrive.size() <= suffix.size() ||
      systemDrive.compare(systemDrive.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return std::string();
  }
  char name[3] = {static_cast<char>(letter - 'A' + 'a'), ':', '\0'};
  return systemDrive.substr(0, systemDrive.size() - 3) + name;
}

// Whether a Unix path exists (links are not followed at its end).
bool unixPathExists(const std::string& path) {
  std::string windowsForm = "\\\\?\\unix" + path;
  return GetFileAttributesA(windowsForm.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Removes a link left by this test or by one that crashed.
bool removeUnixLink(const std::string& link) {
  if (!unixPathExists(link)) return true;
  return runUnixCommand("/bin/rm -f " + quoted(link), [&] { return !unixPathExists(link); });
}

}  // namespace

int openHandleCount() {
  // Every small handle value is asked about: not every system keeps a
  // handle count.
  int count = 0;
  for (uintptr_t value = 4; value < 16384; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

bool HeldFile::hold(const String& path) {
  release();
  HANDLE handle = CreateFileA(path.cStr(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  handle_ = handle;
  return true;
}

void HeldFile::release() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}

bool FileSizeLimit::apply(uint64_t) { return false; }

FileSizeLimit::~FileSizeLimit() {}

bool makeDirectoryLink(const String& link, const String& target) {
  const std::string unixLink = unixFileName(link);
  const std::string unixTarget = unixFileName(target);
  if (unixLink.empty() || unixTarget.empty()) return false;
  return runUnixCommand("/bin/ln -s " + quoted(unixTarget) + " " + quoted(unixLink),
                        [&] { return isDirectoryLink(link); });
}

TestDrives::TestDrives() {
  lock_ = CreateMutexA(nullptr, FALSE, kDrivesMutexName);
  // An abandoned mutex (a test that crashed) is owned all the same.
  if (lock_) WaitForSingleObject(lock_, INFINITE);
  internal::testDriveLetters = String();
  internal::testDrivesActive = true;
}

TestDrives::~TestDrives() {
  for (uint32_t i = 0; i < letters_.length(); ++i) {
    char device[3] = {letters_[i], ':', '\0'};
    DefineDosDeviceA(DDD_REMOVE_DEFINITION, device, nullptr);
    const std::string link = wineDriveLink(letters_[i]);
    if (!link.empty()) removeUnixLink(link);
  }
  internal::testDrivesActive = false;
  internal::testDriveLetters = String();
  if (lock_) {
    ReleaseMutex(lock_);
    CloseHandle(lock_);
  }
}

// Under Wine a drive is a link in the prefix's dosdevices directory, which
// file access follows at once; the definition then lists it among the
// drives. Elsewhere the definition alone maps the letter.
String TestDrives::add(const String& directory) {
  char letter =
      letters_.empty() ? kFirstTestDrive : static_cast<char>(letters_[letters_.length() - 1] + 1);
  while (letter <= kLastTestDrive && letterInUse(letter)) ++letter;
  if (letter > kLastTestDrive) return String();
  const std::string link = wineDriveLink(letter);
  if (!link.empty()) {
    const std::string target = unixFileName(directory);
    if (target.empty() || !removeUnixLink(link) ||
        !runUnixCommand("/bin/ln -s " + quoted(target) + " " + quoted(link),
                        [&] { return unixPathExists(link); })) {
      return String();
    }
  }
  char device[3] = {letter, ':', '\0'};
  if (!DefineDosDeviceA(0, device, directory.cStr())) return String();
  letters_.append(letter);
  internal::testDriveLetters = letters_;
  return String(device);
}

TestRegistry::TestRegistry(RegistryRoot root) : root_(root) {
  char name[64];
  std::snprintf(name, sizeof name, "%s\\Tarrowind unit tests\\%lu",
                root == RegistryRoot::kLocalMachine ? "SOFTWARE" : "Software",
                static_cast<unsigned long>(GetCurrentProcessId()));
  baseKey_ = name;
}

TestRegistry::~TestRegistry() {
  const String parent = directoryOf(baseKey_);
  const REGSAM views[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
  for (REGSAM view : views) {
    if (!runsUnderWow64() && view != views[0]) break;
    const REGSAM flag = runsUnderWow64() ? view : 0;
    deleteKeyTree(rootKey(root_), baseKey_, flag);
    // The shared parent goes too once no other test process uses it.
    deleteKey(rootKey(root_), parent, flag);
  }
}

String TestRegistry::hintPrefix() const {
  return String(root_ == RegistryRoot::kLocalMachine ? "HKEY_LOCAL_MACHINE\\"
                                                     : "HKEY_CURRENT_USER\\") +
         baseKey_;
}

bool TestRegistry::setText(const String& subKey, const String& name, const String& value,
                           RegistryView view) {
  String path = subKey.empty() ? baseKey_ : baseKey_ + "\\" + subKey;
  HKEY key = nullptr;
  if (RegCreateKeyExA(rootKey(root_), path.cStr(), 0, nullptr, 0, KEY_WRITE | viewFlag(view),
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LONG status = RegSetValueExA(key, name.empty() ? nullptr : name.cStr(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.cStr()), value.length() + 1);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

}  // namespace tw::sys::test_hooks
