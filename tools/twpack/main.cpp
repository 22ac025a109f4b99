// twpack: writes and inspects launcher files.
#include <cstdio>

#include "app_command.h"
#include "build_command.h"
#include "check_command.h"
#include "command_line.h"
#include "base/string_list.h"
#include "list_command.h"

namespace {

const char kHelp[] =
    "usage: twpack COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  app     writes a launcher file that runs a jar, from a few options\n"
    "  build   writes a launcher file from a launcher stub and a list of files\n"
    "  check   reports what in a launcher file or its tag files will fail at run time\n"
    "  list    prints the file index of a launcher file\n"
    "\n"
    "twpack COMMAND --help describes a command; twpack --version (-V) prints the\n"
    "packer's version. Exit value 0 on success, 1 for bad input or a damaged\n"
    "file, 2 for a usage error.\n";

// Returns the exit value of the command or throws CommandError, which main turns into a message
// and an exit value.
int run(int argc, char** argv) {
  if (argc < 2) twpack::usageError("no command given");
  const tw::String command(argv[1]);
  tw::StringList args;
  // The command's name is left out: "twpack list a.exe" hands runList the single argument a.exe.
  for (int i = 2; i < argc; ++i) args.append(tw::String(argv[i]));
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kHelp, stdout);
    return twpack::kExitSuccess;
  }
  if (command == "-V" || command == "--version") {
    std::printf("twpack %s\n", twpack::kPackerVersion);
    return twpack::kExitSuccess;
  }
  if (command == "app") return twpack::runApp(args);
  if (command == "build") return twpack::runBuild(args);
  if (command == "check") return twpack::runCheck(args);
  if (command == "list") return twpack::runList(args);
  // usageError does not return, so the function needs no return value here.
  twpack::usageError("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const twpack::CommandError& error) {
    twpack::printError(error.message());
    // Only a usage error gets the hint; for bad input the message alone tells what is wrong.
    if (error.exitValue() == twpack::kExitUsage) {
      std::fputs("Run 'twpack --help' for the commands and their options.\n", stderr);
    }
    // The exit value travels inside the exception, so a command can fail at any depth without
    // passing a status back.
    return error.exitValue();
  } catch (...) {
    // Catches what is no CommandError, such as std::bad_alloc, so that the program ends with an
    // exit value instead of being terminated.
    twpack::printError("unexpected failure; nothing was written");
    return twpack::kExitBadInput;
  }
}
