// A child program for the process tests. Each argument is one step, done in
// order:
//   out:N        write N bytes of the numbered-line pattern to standard output
//   err:N        the same on standard error
//   text:T       write T to standard output; errtext:T to standard error
//   nul          write "abc", a zero byte and "def" to standard output at once
//   cat:FILE     copy the file (relative to the current directory) to standard output
//   close        close standard output and standard error
//   sleep:MS     sleep
//   waitfile:F   wait (up to 20 s) until file F exists
//   touch:F      create file F
//   exit:N       exit with code N (the end of the steps exits with 0)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Byte i of the pattern: lines of nine-digit numbers.
std::string pattern(size_t count) {
  std::string text;
  text.reserve(count + 10);
  char line[16];
  for (unsigned number = 0; text.size() < count; ++number) {
    std::snprintf(line, sizeof line, "%09u\n", number);
    text += line;
  }
  text.resize(count);
  return text;
}

void write(std::FILE* stream, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

bool fileExists(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file) std::fclose(file);
  return file != nullptr;
}

void sleepFor(long milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  for (int i = 1; i < argc; ++i) {
    std::string step = argv[i];
    size_t colon = step.find(':');
    std::string name = step.substr(0, colon);
    std::string value = colon == std::string::npos ? "" : step.substr(colon + 1);
    long number = std::atol(value.c_str());
    if (name == "out") {
      write(stdout, pattern(static_cast<size_t>(number)));
    } else if (name == "err") {
      write(stderr, pattern(static_cast<size_t>(number)));
    } else if (name == "text") {
      write(stdout, value);
    } else if (name == "errtext") {
      write(stderr, value);
    } else if (name == "nul") {
      write(stdout, std::string("abc\0def", 7));
    } else if (name == "cat") {
      std::FILE* file = std::fopen(value.c_str(), "rb");
      if (!file) return 101;
      char buffer[4096];
      size_t got;
      while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) write(stdout, std::string(buffer, got));
      std::fclose(file);
    } else if (name == "close") {
      std::fclose(stdout);
      std::fclose(stderr);
    } else if (name == "sleep") {
      sleepFor(number);
    } else if (name == "waitfile") {
      for (int waited = 0; !fileExists(value) && waited < 2000; ++waited) sleepFor(10);
    } else if (name == "touch") {
      std::FILE* file = std::fopen(value.c_str(), "wb");
      if (file) std::fclose(file);
    } else if (name == "exit") {
      return static_cast<int>(number);
    } else {
      std::fprintf(stderr, "twchild: unknown step %s\n", step.c_str());
      return 100;
    }
  }
  return 0;
}
