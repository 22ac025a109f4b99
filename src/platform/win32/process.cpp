// Process, console, environment, file and message basics of the Win32 backend.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/command_line.h"
#include "platform/faults.h"
#include "platform/system.h"
#include "platform/win32/errors.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

void initProcess(int, char**) {}

ModuleHandle ownModule() { return GetModuleHandleA(nullptr); }

// GetModuleFileName cuts a path that does not fit and then returns the buffer size it was given,
// so a length of MAX_PATH is refused like 0. The caller gets an empty string for both, and not a
// path that ends too early.
String moduleFileName() {
  if (useWideApi()) {
    wchar_t wide[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameW(nullptr, wide, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return String();
    return fromWide(wide, length);
  }
  char buffer[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return String();
  return String(buffer, length);
}

// The larger structure is tried first. A system that rejects its size is asked again with the
// basic one, and dwOSVersionInfoSize is what tells the call which of the two it was handed. If
// both calls fail, the answer is false, meaning the NT family.
bool isWindows9xFamily() {
  OSVERSIONINFOEXA extended = {};
  extended.dwOSVersionInfoSize = sizeof extended;
  if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
    return extended.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
  }
  OSVERSIONINFOA basic = {};
  basic.dwOSVersionInfoSize = sizeof basic;
  if (GetVersionExA(&basic)) return basic.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
  return false;
}

// Split here by the rules of CommandLineToArgvW rather than by it: SHELL32
// would be loaded at every start only for this. As there, an empty command
// line gives the program's own path.
Result systemArguments(StringList& arguments) {
  const wchar_t* line = GetCommandLineW();
  if (!line) return lastFailure();
  // The casts between wchar_t and char16_t below rest on this equality.
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are 16-bit");
  std::vector<std::u16string> split;
  splitCommandLine(std::u16string(reinterpret_cast<const char16_t*>(line)), split);
  if (split.empty()) {
    arguments.append(moduleFileName());
    return Result();
  }
  for (const std::u16string& argument : split) {
    arguments.append(fromWide(reinterpret_cast<const wchar_t*>(argument.data()), argument.size()));
  }
  return Result();
}

// The line stays unsplit and in the ANSI code page, unlike the arguments from systemArguments(). A
// null pointer becomes an empty string.
String rawCommandLine() {
  const char* line = GetCommandLineA();
  return String(line ? line : "");
}

void sleepMilliseconds(uint32_t milliseconds) {
  // The fault hook is asked first and can drop the wait, in which case the caller continues at
  // once.
  if (faults::sleepSkipped(milliseconds)) return;
  Sleep(milliseconds);
}

namespace {

// Reads into a fixed buffer first and allocates only for long values. On success the call returns
// the length without the NUL, but for a buffer that is too small it returns the size needed with
// the NUL. A value of 300 characters thus gives 301, and the second call, into 301 elements,
// returns 300.
bool getWideEnvironment(const char* name, String& value) {
  const std::wstring wideName = toWide(String(name));
  wchar_t small[260];
  DWORD needed = GetEnvironmentVariableW(wideName.c_str(), small, 260);
  // Zero is returned for a missing variable as well as for an empty value, so the last error
  // decides between false and an empty string.
  if (needed == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    value = String();
    return true;
  }
  if (needed < 260) {
    value = fromWide(small, needed);
    return true;
  }
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetEnvironmentVariableW(wideName.c_str(), buffer.data(), needed);
  // Another thread may change the variable between the two calls. If it was emptied, removed or
  // grew past the buffer, the result is false and value stays untouched.
  if (length == 0 || length >= needed) return false;
  value = fromWide(buffer.data(), length);
  return true;
}

}  // namespace

// The ANSI branch follows the same steps as getWideEnvironment(), with lengths counted in bytes.
bool getEnvironment(const char* name, String& value) {
  if (useWideApi()) return getWideEnvironment(name, value);
  char small[260];
  DWORD needed = GetEnvironmentVariableA(name, small, sizeof small);
  if (needed == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    value = String();
    return true;
  }
  if (needed < sizeof small) {
    value = String(small, needed);
    return true;
  }
  std::vector<char> buffer(needed);
  DWORD length = GetEnvironmentVariableA(name, buffer.data(), needed);
  if (length == 0 || length >= needed) return false;
  value = String(buffer.data(), length);
  return true;
}

Result setEnvironment(const char* name, const String& value) {
  // An '=' is accepted only as the first character, so "=C:" passes and "A=B" is refused. Testing
  // name[0] first also keeps name + 1 inside the string when the name is empty.
  if (!name[0] || std::strchr(name + 1, '=')) return Result::failure(ERROR_INVALID_PARAMETER);
  const BOOL set =
      useWideApi() ? SetEnvironmentVariableW(toWide(String(name)).c_str(), toWide(value).c_str())
                   : SetEnvironmentVariableA(name, value.cStr());
  return set ? Result() : lastFailure();
}

// A null value deletes the variable. One that does not exist counts as removed, so calling this
// twice succeeds both times.
Result removeEnvironment(const char* name) {
  const BOOL removed = useWideApi() ? SetEnvironmentVariableW(toWide(String(name)).c_str(), nullptr)
                                    : SetEnvironmentVariableA(name, nullptr);
  if (removed) return Result();
  return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? Result() : lastFailure();
}

// With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores a pointer to its own allocation, hence the
// address of buffer cast to a text pointer, and the LocalFree after copying.
// FORMAT_MESSAGE_IGNORE_INSERTS is needed because system texts can contain inserts such as %1, for
// which no arguments are given here.
Result systemErrorText(uint32_t code, String& text) {
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  if (useWideApi()) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(flags, nullptr, code, 0x0400, reinterpret_cast<wchar_t*>(&buffer),
                                  0, nullptr);
    if (length == 0 || !buffer) return lastFailure();
    text = fromWide(buffer, length);
    LocalFree(buffer);
    return Result();
  }
  char* buffer = nullptr;
  DWORD length =
      FormatMessageA(flags, nullptr, code, 0x0400, reinterpret_cast<char*>(&buffer), 0, nullptr);
  if (length == 0 || !buffer) return lastFailure();
  text = String(buffer, length);
  LocalFree(buffer);
  return Result();
}

namespace {

// Every insert number the syntax allows has an argument, so that a text
// naming more inserts than the caller gave reads empty ones instead of
// arbitrary memory.
const size_t kInsertCount = 99;

Result formatWideMessage(const char* format, std::initializer_list<const char*> inserts,
                         String& result) {
  std::vector<std::wstring> texts;
  texts.reserve(inserts.size());
  for (const char* insert : inserts) texts.push_back(toWide(String(insert ? insert : "")));
  // The pointers refer to the strings in texts, which must outlive the FormatMessageW call. They
  // are taken only once texts is complete, since a growing vector could move its strings. With two
  // inserts, %3 to %99 read L"".
  DWORD_PTR arguments[kInsertCount];
  for (size_t index = 0; index < kInsertCount; ++index) {
    arguments[index] =
        reinterpret_cast<DWORD_PTR>(index < texts.size() ? texts[index].c_str() : L"");
  }
  const std::wstring wideFormat = toWide(String(format));
  wchar_t* buffer = nullptr;
  // A message that formats to nothing also returns 0, and may leave the last error alone. Clearing
  // it keeps an older call's code out of the failure reported below.
  SetLastError(0);
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY,
      wideFormat.c_str(), 0, 0, reinterpret_cast<wchar_t*>(&buffer), 0,
      reinterpret_cast<va_list*>(arguments));
  if (length == 0 || !buffer) {
    // The error is taken before LocalFree, which could overwrite it.
    Result failure = lastFailure();
    if (buffer) LocalFree(buffer);
    return failure;
  }
  result = fromWide(buffer, length);
  LocalFree(buffer);
  return Result();
}

}  // namespace

Result formatMessage(const char* format, std::initializer_list<const char*> inserts,
                     String& result) {
  if (useWideApi()) return formatWideMessage(format, inserts, result);
  DWORD_PTR arguments[kInsertCount];
  size_t index = 0;
  for (const char* insert : inserts) {
    // The caller's pointers are used directly, without copies. Inserts beyond the 99th are
    // dropped, and null ones read as empty.
    if (index < kInsertCount)
      arguments[index++] = reinterpret_cast<DWORD_PTR>(insert ? insert : "");
  }
  for (; index < kInsertCount; ++index) arguments[index] = reinterpret_cast<DWORD_PTR>("");
  char* buffer = nullptr;
  SetLastError(0);
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY,
      format, 0, 0, reinterpret_cast<char*>(&buffer), 0, reinterpret_cast<va_list*>(arguments));
  if (length == 0 || !buffer) {
    Result failure = lastFailure();
    if (buffer) LocalFree(buffer);
    return failure;
  }
  result = String(buffer, length);
  LocalFree(buffer);
  return Result();
}

const LPCSTR kStringTableType = MAKEINTRESOURCEA(6);  // RT_STRING

// What LoadStringW does, through KERNEL32's resource functions, so that
// USER32 is not loaded at every start: string id is entry id % 16 of the
// block id / 16 + 1, in which each entry is a 16-bit length followed by so
// many UTF-16 units; the resource loader picks the language. The text
// becomes a launcher string (UTF-8, or the ANSI code page on the 95/98/Me
// family) and is cut to the buffer.
int loadString(ModuleHandle module, uint32_t id, char* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = '\0';
  HMODULE instance = static_cast<HMODULE>(module);
  // For id 1000 this finds block 1000 / 16 + 1 = 63, and the loop below skips 1000 % 16 = 8
  // entries.
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA((id >> 4) + 1), kStringTableType);
  if (!found) return 0;
  HGLOBAL loaded = LoadResource(instance, found);
  const WORD* entry = loaded ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
  if (!entry) return 0;
  // The end is counted in 16-bit units, as entry is, and keeps the walk inside the resource.
  const WORD* end = entry + SizeofResource(instance, found) / sizeof(WORD);
  // Each step passes the length word and the units it counts; an empty entry is one word long.
  for (uint32_t skip = id & 15; skip > 0 && entry < end; --skip) entry += *entry + 1;
  // The end is tested before the length word is read. A missing block, an empty entry and one that
  // runs past the end all give 0 with an empty buffer, as does a capacity of 1, which has room
  // only for the NUL.
  if (entry >= end || *entry == 0 || entry + 1 + *entry > end || capacity == 1) return 0;
  const String text = fromWide(reinterpret_cast<const wchar_t*>(entry + 1), *entry);
  // Too long for the buffer: as much of it as fits.
  const int written =
      static_cast<int>(std::min<size_t>(text.length(), static_cast<size_t>(capacity - 1)));
  std::memcpy(buffer, text.cStr(), static_cast<size_t>(written));
  buffer[written] = '\0';
  return written;
}

}  // namespace tw::sys
