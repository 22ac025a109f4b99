// twpack: writes and inspects launcher files.
#include <cstdio>

#include "build_command.h"
#include "command_line.h"
#include "base/string_list.h"
#include "list_command.h"

namespace {

const char kHelp[] =
    "usage: twpack COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  build   writes a launcher file from a launcher stub and a list of files\n"
    "  list    prints the file index of a launcher file\n"
    "\n"
    "twpack COMMAND --help describes a command. Exit value 0 on success, 1 for\n"
    "bad input or a damaged file, 2 for a usage error.\n";

int run(int argc, char** argv) {
  if (argc < 2) twpack::usageError("no command given");
  const tw::String command(argv[1]);
  tw::StringList args;
  for (int i = 2; i < argc; ++i) args.append(tw::String(argv[i]));
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kHelp, stdout);
    return twpack::kExitSuccess;
  }
  if (command == "build") return twpack::runBuild(args);
  if (command == "list") return twpack::runList(args);
  twpack::usageError("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const twpack::CommandError& error) {
    twpack::printError(error.message());
    if (error.exitValue() == twpack::kExitUsage) {
      std::fputs("Run 'twpack --help' for the commands and their options.\n", stderr);
    }
    return error.exitValue();
  } catch (...) {
    twpack::printError("unexpected failure; nothing was written");
    return twpack::kExitBadInput;
  }
}
