// The instruction interpreter on any tag file, with the JVM commands faked:
// each records nothing and answers in turn with success and failure, as the
// real ones leave N1, S1 and S2.
//
// A program that jumps back can loop for ever by design (":A" then
// "GOTO A"), which the fuzzer would take for a hang; such inputs are passed
// over: every label line must come after every jump.
#include <string>

#include "base/exceptions.h"
#include "fuzz_support.h"
#include "instructions/instructions.h"
#include "instructions/jvm_commands.h"
#include "instructions/variables.h"
#include "tags/tag_file.h"

using namespace tw;

namespace {

class FakeCommands : public JvmCommands {
 public:
  explicit FakeCommands(RunContext& run) : run_(run) {}
  void findJvm(bool, bool) override { answer(); }
  void verify(bool, bool, int32_t) override { answer(); }
  void installJvm(int32_t) override { answer(); }
  LaunchResult launch(const String& descriptorFile, int16_t seconds) override {
    return {seconds, descriptorFile};
  }
  LaunchResult ilaunch(int32_t fileId, int16_t) override {
    return {fileId, String("error output")};
  }
  void executeLauncher(int32_t) override {}

 private:
  void answer() {
    bool found = (calls_++ % 2) == 0;
    setNumberVariable(run_, 1, found ? 1 : 0);
    setStringVariable(run_, 1, found ? "C:\\Java\\jre" : "");
    setStringVariable(run_, 2, found ? "C:\\Temp\\LRE1.TMP" : "");
  }
  RunContext& run_;
  uint32_t calls_ = 0;
};

// True when some label line comes at or before a jump, so that the program
// might loop.
bool mayJumpBack(const Instructions& instructions) {
  int32_t lastJump = -1;
  int32_t firstLabel = instructions.lineCount();
  for (int32_t index = 0; index < instructions.lineCount(); ++index) {
    const String line = instructions.line(index);
    uint32_t position = 0;
    String command;
    if (!nextToken(line, position, command)) continue;
    if (command == "GOTO" || command == "JMP0") lastJump = index;
    if (line.length() > 0 && line[0] == ':' && index < firstLabel) firstLabel = index;
  }
  return firstLabel <= lastJump;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TagFile tags;
  if (!fuzzing::parseTagText(tags, std::string(reinterpret_cast<const char*>(data), size),
                             "instructions")) {
    return 0;
  }
  RunContext run;
  Instructions instructions(run, tags);
  if (mayJumpBack(instructions)) return 0;
  FakeCommands commands(run);
  try {
    runInstructions(&instructions, commands);
  } catch (const LauncherException&) {
  }
  return 0;
}
