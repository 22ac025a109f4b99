// A stand-in for a Java virtual machine, for the tests that cannot run a
// real one (under Wine) or need exact answers. Built as java / java.exe; a
// test copies it into a JVM home, for example as HOME/bin/java.exe.
//
// Its command line is read the way java reads one: options first (every
// argument that begins with "-"; -cp, -classpath and -jar take the next
// argument as their value), then the class name, then the arguments of the
// program. Before the class name, an argument @FILE is replaced by the
// arguments written in FILE, read by the rules Java documents for argument
// files (blanks and line ends separate them; a part in double or single
// quotes keeps its blanks, and in it a backslash escapes the next
// character, \n \r \t \f giving LF CR tab and form feed; an open quote ends
// at the end of its line; # outside quotes begins a comment; a backslash
// at the end of a line joins the next without its leading blanks; @@ at
// the start gives a literal @), as Java 9 and later do: a stand-in whose
// standin.properties give a java.version of 1.x takes @FILE literally, as
// a class name, as Java 8 does. A file that cannot be read ends the run
// with exit code 1.
//
// Asked to run the class Verify, it answers the verifier protocol: it
// prints the line 1739021872, then one line per program argument with the
// value of the property of that name from standin.properties ("name=value"
// lines) in the directory of the executable or the nearest parent that has
// one, or null when the property or the file is missing.
//
// Environment variables that steer it:
//   TW_STANDIN_REPORT      append a report of the run to this file (below)
//   TW_STANDIN_VARIABLES   more environment variables to report, separated
//                          by commas (JAVA_HOME is always reported)
//   TW_STANDIN_SLEEP       milliseconds to sleep after the report is
//                          written (before the verifier answers); then
//                          the line "slept" is appended to the report
//   TW_STANDIN_STDOUT      text to write to standard output
//   TW_STANDIN_STDERR      text to write to standard error
//   TW_STANDIN_EXIT        the exit code (0 when not set)
//   TW_STANDIN_WINDOW      Windows only: after the report, open a visible
//                          top-level window with this title, which stays
//                          (and is kept drawn) for the time of the sleep;
//                          not when it answers the verifier, which a real
//                          JVM does without a window
//   TW_STANDIN_WINDOW_DELAY
//                          milliseconds of the sleep that pass before that
//                          window opens (0 when not set)
//
// The report of one run is the line "run", then lines "key=value", then
// the line "end". Keys, in this order:
//   cwd            the working directory
//   cmdline        the raw command line (Linux: argv joined by blanks)
//   argv           each argument as the C runtime split it, program first
//   argfile        each argument file read, as named
//   argfile.mode   Linux only, for each: its permission bits, in octal
//   option         each option, with its value for -cp, -classpath, -jar
//   class          the class name (missing when there is none)
//   arg            each argument of the program
//   env.NAME       JAVA_HOME and each variable named; unset.NAME=
//                  when it is not set
//   wcmdline, wcwd, wenv.JAVA_HOME
//                  Windows only, after cmdline: the wide command line,
//                  working directory and JAVA_HOME, in UTF-8
// In values a backslash is written as \\, LF as \n and CR as \r; every
// other byte is written as it is.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <corecrt_startup.h>
#include <direct.h>
#include <windows.h>
#define getcwd _getcwd
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char kMarker[] = "1739021872";
const char kPropertiesFile[] = "standin.properties";

std::string environment(const char* name, bool& set) {
  const char* value = std::getenv(name);
  set = value != nullptr;
  return value ? value : "";
}

std::string environment(const char* name) {
  bool set;
  return environment(name, set);
}

std::string escaped(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\\') {
      result += "\\\\";
    } else if (c == '\n') {
      result += "\\n";
    } else if (c == '\r') {
      result += "\\r";
    } else {
      result += c;
    }
  }
  return result;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string directoryOf(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

#ifdef _WIN32
// Paths of the stand-in's own files are UTF-8 on Windows (ownPath), so that
// a JVM home of any name works.
std::FILE* openForReading(const std::string& path) {
  const int needed = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  if (needed <= 0) return nullptr;
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), needed);
  return _wfopen(wide.c_str(), L"rb");
}
#else
std::FILE* openForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }
#endif

bool readFile(const std::string& path, std::string& content) {
  std::FILE* file = openForReading(path);
  if (!file) return false;
  char buffer[4096];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, count);
  std::fclose(file);
  return true;
}

// The properties of the nearest standin.properties above the executable.
std::vector<std::pair<std::string, std::string>> properties(const std::string& program) {
  std::vector<std::pair<std::string, std::string>> result;
  std::string content;
  for (std::string directory = directoryOf(program); !directory.empty();
       directory = directoryOf(directory)) {
    if (readFile(directory + "/" + kPropertiesFile, content)) break;
  }
  for (std::string line : split(content, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t equals = line.find('=');
    if (equals != std::string::npos)
      result.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return result;
}

std::string rawCommandLine(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  return _acmdln ? _acmdln : "";
#else
  std::string line;
  for (int i = 0; i < argc; ++i) line += (i ? " " : "") + std::string(argv[i]);
  return line;
#endif
}

#ifdef _WIN32
// Wide text from the system in UTF-8, so that a test can compare names
// outside the ANSI code page exactly.
std::string utf8(const wchar_t* text, int length) {
  if (length <= 0) return "";
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(needed > 0 ? needed : 0), '\0');
  if (needed > 0)
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), needed, nullptr, nullptr);
  return out;
}

// The wide command line, working directory and JAVA_HOME, in UTF-8.
std::string wideReport() {
  std::string report;
  const wchar_t* line = GetCommandLineW();
  report += "wcmdline=" + escaped(utf8(line, line ? static_cast<int>(wcslen(line)) : 0)) + "\n";
  wchar_t directory[4096] = {};
  const DWORD length = GetCurrentDirectoryW(4096, directory);
  report += "wcwd=" + escaped(utf8(directory, length < 4096 ? static_cast<int>(length) : 0)) + "\n";
  wchar_t home[4096] = {};
  const DWORD homeLength = GetEnvironmentVariableW(L"JAVA_HOME", home, 4096);
  if (homeLength > 0 && homeLength < 4096) {
    report += "wenv.JAVA_HOME=" + escaped(utf8(home, static_cast<int>(homeLength))) + "\n";
  }
  return report;
}
#endif

// The stand-in's own executable: argv[0], or on Windows its module name
// in UTF-8.
std::string ownPath(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  wchar_t name[4096] = {};
  const DWORD length = GetModuleFileNameW(nullptr, name, 4096);
  return utf8(name, length < 4096 ? static_cast<int>(length) : 0);
#else
  return argc > 0 ? argv[0] : "";
#endif
}

struct Parsed {
  std::vector<std::string> options;
  bool hasClass = false;
  std::string className;
  std::vector<std::string> arguments;
  std::vector<std::string> argumentFiles;
  bool unreadableFile = false;
};

// The arguments of an argument file by Java's rules.
std::vector<std::string> argumentFileWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  size_t i = 0;
  auto skipLeadingBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\f')) ++i;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (quote) {
      if (c == quote) {
        quote = 0;
        ++i;
      } else if (c == '\n' || c == '\r') {
        quote = 0;  // an open quote ends at the end of its line
      } else if (c == '\\' && i + 1 < text.size()) {
        const char next = text[i + 1];
        i += 2;
        if (next == '\n' || next == '\r') {
          if (next == '\r' && i < text.size() && text[i] == '\n') ++i;
          skipLeadingBlanks();
          continue;
        }
        word += next == 'n'   ? '\n'
                : next == 'r' ? '\r'
                : next == 't' ? '\t'
                : next == 'f' ? '\f'
                              : next;
      } else {
        word += c;
        ++i;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    if (c == '#' && !inWord) {
      while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
      continue;
    }
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) {
      i += 2;
      if (text[i - 1] == '\r' && i < text.size() && text[i] == '\n') ++i;
      skipLeadingBlanks();
      continue;
    }
    inWord = true;
    if (c == '"' || c == '\'') {
      quote = c;
    } else {
      word += c;
    }
    ++i;
  }
  if (inWord) words.push_back(word);
  return words;
}

// Whether the stand-in is a Java that reads argument files: its
// java.version, when it has one, is not of the form 1.x.
bool readsArgumentFiles(const std::vector<std::pair<std::string, std::string>>& properties) {
  for (const auto& property : properties) {
    if (property.first == "java.version") return property.second.compare(0, 2, "1.") != 0;
  }
  return true;
}

// Takes the arguments one by one into options, class name and program
// arguments.
class Parser {
 public:
  explicit Parser(Parsed& parsed) : parsed_(parsed) {}

  void take(const std::string& argument) {
    if (parsed_.hasClass) {
      parsed_.arguments.push_back(argument);
    } else if (valueExpected_) {
      parsed_.options.back() += " " + argument;
      valueExpected_ = false;
    } else if (!argument.empty() && argument[0] == '-') {
      parsed_.options.push_back(argument);
      valueExpected_ = argument == "-cp" || argument == "-classpath" || argument == "-jar";
    } else {
      parsed_.hasClass = true;
      parsed_.className = argument;
    }
  }
  bool classFound() const { return parsed_.hasClass; }

 private:
  Parsed& parsed_;
  bool valueExpected_ = false;
};

Parsed parse(int argc, char** argv, bool argumentFiles) {
  Parsed parsed;
  Parser parser(parsed);
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!argumentFiles || parser.classFound() || argument.empty() || argument[0] != '@') {
      parser.take(argument);
      continue;
    }
    if (argument.compare(0, 2, "@@") == 0) {
      parser.take(argument.substr(1));
      continue;
    }
    const std::string path = argument.substr(1);
    std::string content;
    parsed.argumentFiles.push_back(path);
    // The name is in the code page of the arguments, as the file's text.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      parsed.unreadableFile = true;
      return parsed;
    }
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, count);
    std::fclose(file);
    for (const std::string& word : argumentFileWords(content)) parser.take(word);
  }
  return parsed;
}

void writeReport(const std::string& path, int argc, char** argv, const Parsed& parsed) {
  std::string report = "run\n";
  char directory[4096] = {};
  if (!getcwd(directory, sizeof directory)) directory[0] = '\0';
  report += "cwd=" + escaped(directory) + "\n";
  report += "cmdline=" + escaped(rawCommandLine(argc, argv)) + "\n";
#ifdef _WIN32
  report += wideReport();
#endif
  for (int i = 0; i < argc; ++i) report += "argv=" + escaped(argv[i]) + "\n";
  for (const std::string& file : parsed.argumentFiles) {
    report += "argfile=" + escaped(file) + "\n";
#ifndef _WIN32
    struct stat status = {};
    if (stat(file.c_str(), &status) == 0) {
      char mode[16];
      std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(status.st_mode & 07777));
      report += std::string("argfile.mode=") + mode + "\n";
    }
#endif
  }
  for (const std::string& option : parsed.options) report += "option=" + escaped(option) + "\n";
  if (parsed.hasClass) report += "class=" + escaped(parsed.className) + "\n";
  for (const std::string& argument : parsed.arguments) report += "arg=" + escaped(argument) + "\n";
  std::vector<std::string> names = {"JAVA_HOME"};
  for (const std::string& name : split(environment("TW_STANDIN_VARIABLES"), ','))
    names.push_back(name);
  for (const std::string& name : names) {
    bool set;
    std::string value = environment(name.c_str(), set);
    report += set ? "env." + name + "=" + escaped(value) + "\n" : "unset." + name + "=\n";
  }
  report += "end\n";
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return;
  std::fwrite(report.data(), 1, report.size(), file);
  std::fclose(file);
}

void answerVerifier(const std::string& program, const Parsed& parsed) {
  std::printf("%s\n", kMarker);
  const auto known = properties(program);
  for (const std::string& name : parsed.arguments) {
    const char* value = "null";
    for (const auto& property : known) {
      if (property.first == name) {
        value = property.second.c_str();
        break;
      }
    }
    std::printf("%s\n", value);
  }
}

// Sleeps for milliseconds; on Windows, withWindow, with the window of
// TW_STANDIN_WINDOW open meanwhile, answering its messages.
void pause(long milliseconds, bool withWindow) {
#ifdef _WIN32
  const std::string title = withWindow ? environment("TW_STANDIN_WINDOW") : std::string();
  if (!title.empty()) {
    const long delay = std::atol(environment("TW_STANDIN_WINDOW_DELAY").c_str());
    if (delay > 0) {
      Sleep(static_cast<DWORD>(delay < milliseconds ? delay : milliseconds));
      milliseconds -= delay < milliseconds ? delay : milliseconds;
    }
    CreateWindowExA(0, "STATIC", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 320,
                    200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      Sleep(20);
    }
    return;
  }
#endif
  (void)withWindow;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = ownPath(argc, argv);
  const Parsed parsed = parse(argc, argv, readsArgumentFiles(properties(program)));
  const std::string report = environment("TW_STANDIN_REPORT");
  if (!report.empty()) writeReport(report, argc, argv, parsed);
  if (parsed.unreadableFile) {
    std::fprintf(stderr, "Error: could not open `%s'\n", parsed.argumentFiles.back().c_str());
    return 1;
  }
  const std::string sleep = environment("TW_STANDIN_SLEEP");
  if (!sleep.empty()) {
    pause(std::atol(sleep.c_str()), !(parsed.hasClass && parsed.className == "Verify"));
    if (std::FILE* file = report.empty() ? nullptr : std::fopen(report.c_str(), "ab")) {
      std::fputs("slept\n", file);
      std::fclose(file);
    }
  }
  if (parsed.hasClass && parsed.className == "Verify") answerVerifier(program, parsed);
  std::fputs(environment("TW_STANDIN_STDOUT").c_str(), stdout);
  std::fputs(environment("TW_STANDIN_STDERR").c_str(), stderr);
  std::fflush(stdout);
  std::fflush(stderr);
  return std::atoi(environment("TW_STANDIN_EXIT").c_str());
}
