// Expands launch commands whose tokens reproduce themselves, and commands
// with many ordinary tokens, at 1 KB, 10 KB and 100 KB. A self-reproducing
// token must fail in time about proportional to the input and with bounded
// memory; ordinary expansion shows what a large command costs.
//
// Cases:
//   env-self      #SELF# where SELF holds N bytes and #SELF#
//   tag-self      @A@ where the descriptor tag A holds N bytes and @A@
//   replace-self  a REPLACE call whose replacement, a descriptor tag, holds
//                 the call again and N bytes
//   tag-chain     @T0@, where each tag Ti holds N/100 bytes and @Ti+1@: an
//                 expansion that never meets the same token, ended by the
//                 nesting bound
//   many-tokens   N/10 ordinary @X@ tokens in N bytes of text
//   command-tokens  a launch command of 10,000, 100,000 and 400,000
//                 environment tokens #X#
//
// Peak memory is the growth of the resident set's high-water mark during
// the case (Linux: reset through /proc/self/clear_refs, read from
// /proc/self/status).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "base/exceptions.h"
#include "jvm/jvm_file.h"
#include "launch/launch_script.h"
#include "platform/system.h"
#include "tags/tag_file.h"

namespace {

long residentKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void measure(const char* name, size_t size, const std::function<void()>& run) {
  resetPeak();
  const long before = residentKiB("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  std::string outcome = "expanded";
  try {
    run();
  } catch (const tw::LauncherException& failure) {
    outcome = failure.message().str().substr(0, 60);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peak = residentKiB("VmHWM:") - before;
  std::printf("%-13s %7zu bytes: %9.3f ms, peak +%6ld KiB  %s\n", name, size, seconds * 1e3, peak,
              outcome.c_str());
}

}  // namespace

int main() {
  tw::RunContext context;
  for (size_t size : {1000u, 10000u, 100000u}) {
    const std::string pad(size, 'x');

    (void)tw::sys::setEnvironment("SELF", tw::String((pad + "#SELF#" + pad).c_str()));
    measure("env-self", size, [&] {
      tw::LaunchScript script(context, tw::String("java #SELF#"), true, false);
      tw::TagFile descriptor;
      tw::JvmFile jvm(descriptor);
      script.buildCommand(jvm);
    });

    measure("tag-self", size, [&] {
      tw::TagFile descriptor;
      descriptor.setValue("A", tw::String(("@A@" + pad).c_str()));
      tw::JvmFile jvm(descriptor);
      jvm.expandVariables("@A@");
    });

    measure("replace-self", size, [&] {
      const std::string call = "%REPLACE%(\"Q\", \"@CALL@\", \"Q\")";
      tw::TagFile descriptor;
      descriptor.setValue("CALL", tw::String((call + pad).c_str()));
      tw::JvmFile jvm(descriptor);
      tw::LaunchScript script(context, tw::String(call.c_str()), true, false);
      script.buildCommand(jvm);
    });

    measure("tag-chain", size, [&] {
      tw::TagFile descriptor;
      const std::string piece(size / 100, 'y');
      for (int i = 0; i < 1000; ++i) {
        tw::String name("T");
        name.append(std::to_string(i).c_str());
        tw::String value(piece.c_str());
        value.append("@T").append(std::to_string(i + 1).c_str()).append("@");
        descriptor.setValue(name, value);
      }
      tw::JvmFile jvm(descriptor);
      jvm.expandVariables("@T0@");
    });

    measure("many-tokens", size, [&] {
      std::string text;
      while (text.size() < size) text += "@X@-------";
      tw::TagFile descriptor;
      descriptor.setValue("X", "value");
      tw::JvmFile jvm(descriptor);
      jvm.expandVariables(tw::String(text.c_str()));
    });
  }

  // A launch command of many environment tokens, #X# back to back: the
  // time must grow with the number of tokens, not with its square.
  (void)tw::sys::setEnvironment("X", "v");
  for (size_t tokens : {10000u, 100000u, 400000u}) {
    std::string command = "java ";
    for (size_t i = 0; i < tokens; ++i) command += "#X#";
    measure("command-tokens", command.size(), [&] {
      tw::LaunchScript script(context, tw::String(command.c_str()), true, false);
      tw::TagFile descriptor;
      tw::JvmFile jvm(descriptor);
      script.buildCommand(jvm);
    });
  }
  return 0;
}
