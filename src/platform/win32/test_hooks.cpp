#include "platform/test_hooks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys::test_hooks {

namespace {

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

namespace {

std::wstring unpairedSurrogateName(const String& parent, const String& stem) {
  return toWide(parent) + L"\\" + toWide(stem) + wchar_t(0xD800);
}

}  // namespace

bool makeUnpairedSurrogateDirectory(const String& parent, const String& stem) {
  const std::wstring path = unpairedSurrogateName(parent, stem);
  if (!CreateDirectoryW(path.c_str(), nullptr)) return false;
  // The system must list the name as it was made, or there is nothing to test.
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW((toWide(parent) + L"\\*").c_str(), &found);
  bool listed = false;
  const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
  for (bool more = listing != INVALID_HANDLE_VALUE; more && !listed;
       more = FindNextFileW(listing, &found)) {
    listed = name == found.cFileName;
  }
  if (listing != INVALID_HANDLE_VALUE) FindClose(listing);
  if (!listed) RemoveDirectoryW(path.c_str());
  return listed;
}

bool removeUnpairedSurrogateDirectory(const String& parent, const String& stem) {
  return RemoveDirectoryW(unpairedSurrogateName(parent, stem).c_str());
}

bool makeDirectoryLink(const String& link, const String& target) {
  const std::string unixLink = unixFileName(link);
  const std::string unixTarget = unixFileName(target);
  if (unixLink.empty() || unixTarget.empty()) return false;
  return runUnixCommand("/bin/ln -s " + quoted(unixTarget) + " " + quoted(unixLink),
                        [&] { return isDirectoryLink(link); });
}

bool removeLink(const String& link) {
  const std::string unixLink = unixFileName(link);
  if (unixLink.empty()) return false;
  return runUnixCommand("/bin/rm -f " + quoted(unixLink),
                        [&] { return GetFileAttributesA(link.cStr()) == INVALID_FILE_ATTRIBUTES; });
}

}  // namespace tw::sys::test_hooks
