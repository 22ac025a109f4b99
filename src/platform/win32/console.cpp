// Console output and input of the Win32 backend. The launcher's text is
// UTF-8 on the NT family: a console gets it as UTF-16, and redirected
// output goes through the C runtime (text mode, so "\n" becomes CR LF) in
// the console's code page, as Windows programs write it, or in UTF-8 where
// that code page cannot hold a text. The 95/98/Me family writes its ANSI
// bytes as they are.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

namespace {

// The console behind a standard handle, or null when it is redirected (a
// file or a pipe) or there is no console.
HANDLE consoleOf(DWORD standardHandle) {
  HANDLE handle = GetStdHandle(standardHandle);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    return nullptr;
  }
  return handle;
}

// The code page of redirected text: the console's, or the ANSI code page
// for a launcher without a console (which answers 0).
UINT redirectedCodePage(UINT consoleCodePage) {
  return consoleCodePage != 0 ? consoleCodePage : GetACP();
}

bool writeToConsole(HANDLE console, const String& text) {
  const std::wstring wide = toWide(text);
  for (size_t at = 0; at < wide.size();) {
    // Large writes fail on some consoles: a few thousand units at a time.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - at, 8192));
    DWORD written = 0;
    if (!WriteConsoleW(console, wide.data() + at, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    at += written;
  }
  return true;
}

void writeText(FILE* stream, DWORD standardHandle, const char* text, uint32_t length) {
  const String bytes(text, length);
  if (useWideApi()) {
    if (HANDLE console = consoleOf(standardHandle)) {
      std::fflush(stream);
      if (writeToConsole(console, bytes)) return;
    }
    // A text that the code page cannot hold whole goes out in UTF-8, so
    // that what it names (a path, say) is not lost to default characters.
    bool exact = true;
    const String converted = toCodePage(bytes, redirectedCodePage(GetConsoleOutputCP()), &exact);
    const String& written = exact ? converted : bytes;
    std::fwrite(written.cStr(), 1, written.length(), stream);
    return;
  }
  std::fwrite(text, 1, length, stream);
}

// Standard input as launcher text, a piece at a time: what the console
// gave in one read, or one line of redirected input.
class InputText {
 public:
  int nextByte() {
    if (at_ >= pending_.size() && !refill()) return -1;
    return static_cast<unsigned char>(pending_[at_++]);
  }

 private:
  bool refill() {
    pending_.clear();
    at_ = 0;
    if (!useWideApi()) return readLine(false);
    if (HANDLE console = consoleOf(STD_INPUT_HANDLE)) {
      wchar_t buffer[512];
      DWORD read = 0;
      if (!ReadConsoleW(console, buffer, 512, &read, nullptr) || read == 0) return false;
      pending_ = fromWide(buffer, read).str();
      return true;
    }
    return readLine(true);
  }

  bool readLine(bool convert) {
    std::string line;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
      line += static_cast<char>(c);
      if (c == '\n') break;
    }
    if (line.empty()) return false;
    pending_ =
        convert ? fromCodePage(String(line), redirectedCodePage(GetConsoleCP())).str() : line;
    return !pending_.empty();
  }

  std::string pending_;
  size_t at_ = 0;
};

}  // namespace

void consoleWrite(const char* text, uint32_t length) {
  writeText(stdout, STD_OUTPUT_HANDLE, text, length);
}

void consoleWrite(const char* text) {
  consoleWrite(text, static_cast<uint32_t>(std::strlen(text)));
}

void consoleFlush() { std::fflush(stdout); }

void consoleWriteError(const char* text, uint32_t length) {
  std::fflush(stdout);
  writeText(stderr, STD_ERROR_HANDLE, text, length);
  std::fflush(stderr);
}

int consoleReadByte() {
  // One reader for the process, as there is one standard input.
  static InputText input;
  return input.nextByte();
}

}  // namespace tw::sys
