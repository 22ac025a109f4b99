#include "launch/argument_file.h"

#include <string>

#include "base/exceptions.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/utf8.h"
#include "core/log.h"
#include "core/message_text.h"
#include "files/temp_area.h"
#include "launch/java_version.h"
#include "platform/system.h"
#include "process/command_limit.h"

namespace tw {

namespace {

const char kSubject[] = "The Java command";
const char kFileName[] = "java.args";

// Options of the Java launcher whose value is the next argument.
const char* const kOptionsWithValue[] = {
    "-cp",
    "-classpath",
    "--class-path",
    "-p",
    "--module-path",
    "--upgrade-module-path",
    "--add-modules",
    "--limit-modules",
    "--add-exports",
    "--add-opens",
    "--add-reads",
    "--patch-module",
    "--enable-native-access",
    "--describe-module",
    "-d",
    "--source",
};
// Arguments at which the main class or module, and so the program's own
// arguments, begin.
const char* const kMainOptions[] = {"-jar", "-m", "--module"};

bool isOneOf(const String& argument, const char* const* list, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (argument == list[i]) return true;
  }
  return false;
}

bool takesValue(const String& argument) {
  return isOneOf(argument, kOptionsWithValue, sizeof kOptionsWithValue / sizeof *kOptionsWithValue);
}

bool startsMain(const String& argument) {
  return isOneOf(argument, kMainOptions, sizeof kMainOptions / sizeof *kMainOptions) ||
         argument.compare(0, 9, "--module=") == 0;
}

// The bytes of the file in the system's code page, which the JVM reads it
// in (UTF-8 on Linux); text that is not UTF-8 is already in it.
String inSystemCodePage(const String& text) {
  if (!isValidUtf8(text.str())) return text;
  return sys::toAnsiCodePage(utf16FromUtf8(text.str()));
}

[[noreturn]] void tooLong(const sys::CommandLineSize& size, const String& reason) {
  throw LauncherException(commandTooLongText(kSubject, size) + reason);
}

// Writes the whole file, private to the user; a file that cannot be
// written whole is removed.
void writeArgumentFile(const String& path, const String& text) {
  sys::File file;
  sys::Result result = file.createPrivately(path);
  const bool created = result.ok();
  if (result.ok()) result = file.write(text);
  if (result.ok()) result = file.close();
  if (!result.ok()) {
    file.discard();
    if (created) (void)sys::deleteFile(path);
    throw TempAreaException("The argument file of the Java command cannot be written: " + path +
                            ": " + systemErrorText(result.code()));
  }
}

}  // namespace

void appendArgumentFileLine(String& text, const String& argument) {
  text.append('"');
  for (uint32_t i = 0; i < argument.length(); ++i) {
    const char c = argument[i];
    if (c == '\\' || c == '"') {
      text.append('\\').append(c);
    } else if (c == '\n') {
      text.append("\\n");
    } else if (c == '\r') {
      text.append("\\r");
    } else {
      text.append(c);
    }
  }
  text.append("\"\n");
}

size_t endOfJvmOptions(const std::vector<sys::ArgumentSpan>& arguments) {
  size_t at = 1;
  while (at < arguments.size()) {
    const String& argument = arguments[at].text;
    if (argument[0] != '-' || startsMain(argument) || argument == "--disable-@files") break;
    // A value that names an argument file of the command's own stays on
    // the command line, where the JVM expands it after the option as before.
    const bool withValue =
        takesValue(argument) && at + 1 < arguments.size() && arguments[at + 1].text[0] != '@';
    at += withValue ? 2 : 1;
  }
  return at;
}

String commandWithinSystemLimit(RunContext& context, const String& home, const String& command) {
  const sys::CommandLineSize size = sys::measureCommandLine(command);
  if (size.fits()) return command;

  const String version = knownJavaVersion(context, home);
  const int32_t release = javaFeatureRelease(version);
  if (release < kFirstArgumentFileRelease) {
    tooLong(size, version.empty()
                      ? String(" The Java release of the JVM is not known, so its options "
                               "cannot go into an argument file.")
                      : " Java " + version + " reads no argument file (Java 9 and later do).");
  }

  // The arguments as the child would get them, and where each is written.
  const uint32_t start = command.findFirstNotOf(" \t");
  std::vector<sys::ArgumentSpan> arguments;
  if (start != String::npos) sys::splitCommandLine(command.substr(start), arguments);
  const size_t end = endOfJvmOptions(arguments);
  if (end <= 1) tooLong(size, " It has no JVM options that could go into an argument file.");
  String text;
  for (size_t i = 1; i < end; ++i) appendArgumentFileLine(text, arguments[i].text);

  const String path = joinPath(newTempDir(context), kFileName);
  String shorter = command.substr(0, start + arguments[0].end);
  shorter.append(' ').append(sys::quoteArgument("@" + path));
  if (end < arguments.size())
    shorter.append(' ').append(command.substr(start + arguments[end].begin));
  const sys::CommandLineSize left = sys::measureCommandLine(shorter);
  if (!left.fits()) {
    tooLong(size, " Its JVM options could go into an argument file, but without them " +
                      commandSizeText(left));
  }
  writeArgumentFile(path, inSystemCodePage(text));
  logMessage(
      context,
      "The Java command is too long for the system (" + decimal(static_cast<int64_t>(size.length)) +
          ", at most " + decimal(static_cast<int64_t>(size.limit)) +
          "): " + decimal(static_cast<int64_t>(end - 1)) +
          " JVM options go into the argument file " + path + ", and the command is: " + shorter,
      kLogPlain);
  return shorter;
}

}  // namespace tw
