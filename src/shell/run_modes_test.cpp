#include "shell/run_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_context.h"
#include "core/testing/scratch_directory.h"
#include "instructions/variables.h"
#include "payload/payload_writer.h"

namespace tw {
namespace {

using testing_support::ScratchDirectory;

// Answers every claim as told and keeps the names it was asked for.
class FakeGate : public InstanceGate {
 public:
  explicit FakeGate(bool answer) : answer_(answer) {}
  bool enter(const String& name) override {
    names.push_back(name.str());
    return answer_;
  }
  std::vector<std::string> names;

 private:
  bool answer_;
};

// The instructions leave a mark in S1 when they run. Only a gate that
// refuses a valid name keeps them from running, and then the run ends
// with exit value 0.
TEST(SingleInstanceTest, AClaimedNameRunsNothingAndEndsWithZero) {
  ScratchDirectory scratch;
  const String stub = scratch.makeFile("stub.exe", "MZ stub without payload");
  const String instructions =
      scratch.makeFile("instructions.txt", "INSTRUCTIONS:\n  SET S1 = ran\n/:\n");
  struct Case {
    const char* name;
    const char* scriptTags;
    bool withGate;
    bool gateAnswer;
    std::vector<std::string> asked;
    bool runs;
  } cases[] = {
      {"claimed by another", "SINGLE_INSTANCE: demo\n", true, false, {"demo"}, false},
      {"first instance", "SINGLE_INSTANCE: demo\n", true, true, {"demo"}, true},
      {"no name", "", true, false, {}, true},
      {"a name no mutex can hold", "SINGLE_INSTANCE: a\\b\n", true, false, {}, true},
      {"the console launcher", "SINGLE_INSTANCE: demo\n", false, false, {}, true},
  };
  for (const Case& c : cases) {
    const String script =
        scratch.makeFile("launch.txt", std::string("DESC: Demo\n") + c.scriptTags);
    const String launcher = scratch.at("launcher.exe");
    (void)sys::deleteFile(launcher);
    writeLauncherFile(launcher, stub,
                      {{instructions, 0, 0, "instructions.txt"}, {script, 2, 1, "launch.txt"}}, 0);
    RunContext context;
    context.settings.launcherPath = launcher;
    LauncherRun run(context);
    FakeGate gate(c.gateAnswer);
    if (c.withGate) run.instanceGate = &gate;
    const RunResult result = runEmbeddedInstructions(run);
    EXPECT_EQ(gate.names, c.asked) << c.name;
    EXPECT_EQ(getStringVariable(context, 1).str(), c.runs ? "ran" : "") << c.name;
    if (!c.runs) {
      EXPECT_EQ(result.exitValue, 0) << c.name;
    }
  }
}

}  // namespace
}  // namespace tw
