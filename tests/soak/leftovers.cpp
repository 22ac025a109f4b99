// Runs the launcher's whole default run many times in one process, mixing
// successful launches with every way a run can fail, and counts after each
// run the LRE entries it left in its temporary directory (which must be
// none). The JVM is the Java stand-in of tests/support beside this program.
//
//   leftovers [RUNS]      (default 1000)
//
// The cases, taken in turn:
//   launch           the JVM is found, verified and the application launched
//   no-jvm           no JVM home and no hint: nothing is found
//   verifier-fails   the only JVM answers other properties than required
//   bad-script       the launch script calls a function that does not exist
//   extraction-fails every file write fails (the seam's failure hook), so
//                    the verifier archive cannot be extracted
//   cannot-start     the launch command names a program that is not there
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/paths.h"
#include "core/run_context.h"
#include "files/removal.h"
#include "instructions/variables.h"
#include "payload/file_layout.h"
#include "payload/payload_writer.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "shell/run_driver.h"
#include "shell/run_modes.h"

namespace tw {
namespace {

const bool kWindows = sys::kPathSeparator == '\\';

bool writeText(const String& path, const std::string& text) {
  sys::File file;
  return file.replace(path).ok() &&
         file.write(text.data(), static_cast<uint32_t>(text.size())).ok() && file.close().ok();
}

String inDirectory(const String& directory, const char* name) { return joinPath(directory, name); }

struct Case {
  const char* name;
  String launcher;
  std::vector<String> extraArguments;
  bool failWrites = false;
  int32_t expectedExit;
};

class Soak {
 public:
  explicit Soak(const String& work) : work_(work) {}

  bool prepare() {
    const String programDirectory = directoryOf(sys::moduleFileName());
    temp_ = inDirectory(work_, "temp");
    home_ = inDirectory(work_, "jvm");
    (void)sys::createDirectory(temp_);
    (void)sys::createDirectory(home_);
    (void)sys::createDirectory(inDirectory(home_, "bin"));
    const char* standin = kWindows ? "java.exe" : "java";
    if (!sys::copyFile(inDirectory(programDirectory, standin),
                       joinPath(inDirectory(home_, "bin"), standin))
             .ok()) {
      std::printf("leftovers: no Java stand-in beside this program\n");
      return false;
    }
    (void)sys::markExecutable(joinPath(inDirectory(home_, "bin"), standin));
    writeText(inDirectory(home_, "standin.properties"), "os.name=Soak\n");
    verifier_ = inDirectory(programDirectory, "Verify.jar");
    stub_ = inDirectory(work_, "stub");
    writeText(stub_, "a stub without payload\n");

    const std::string exe = kWindows ? "bin\\java.exe" : "bin/java";
    const std::string classpath =
        std::string("CLASSPATH: \"-cp \"\nCLASSPATH_SEPARATOR: ") + (kWindows ? ";" : ":") + "\n";
    const std::string good = "JVM_EXE: " + exe + "\nJVM_PROPERTIES: os.name=Soak\n" + classpath;
    const std::string other = "JVM_EXE: " + exe + "\nJVM_PROPERTIES: os.name=Other\n" + classpath;
    const std::string launch = "COMMAND: \"\"\"@JVM_HOME@" + std::string(1, sys::kPathSeparator) +
                               "@JVM_EXE@\"\" %CP%() App\"\n";
    const std::string missing = "COMMAND: \"\"\"@JVM_HOME@" + std::string(1, sys::kPathSeparator) +
                                "no-such-java\"\" App\"\n";
    const std::string bad = "COMMAND: \"%NO_SUCH_FUNCTION%() App\"\n";

    const std::vector<String> withHome = {"-tw:javahome", home_};
    const std::vector<String> withoutHome = {"-tw:javahome", inDirectory(work_, "no-such-jvm")};

    // The launched stand-in ends with 7, which tells a launch from a run
    // that found nothing to launch.
    (void)sys::setEnvironment("TW_STANDIN_EXIT", "7");
    cases_.push_back({"launch", pack("launch", good, launch), withHome, false, 7});
    cases_.push_back({"no-jvm", pack("no-jvm", good, launch), withoutHome, false, 0});
    cases_.push_back({"verifier-fails", pack("other", other, launch), withHome, false, 0});
    cases_.push_back({"bad-script", pack("bad", good, bad), withHome, false, -1});
    cases_.push_back({"extraction-fails", pack("launch2", good, launch), withHome, true, -1});
    cases_.push_back({"cannot-start", pack("missing", good, missing), withHome, false, -1});
    for (const Case& each : cases_) {
      if (each.launcher.empty()) return false;
    }
    return true;
  }

  // Runs every case in turn, runs times in all; false at the first run that
  // leaves an entry behind or ends otherwise than its case should.
  bool run(int runs) {
    std::map<std::string, int> counts;
    for (int i = 0; i < runs; ++i) {
      const Case& each = cases_[static_cast<size_t>(i) % cases_.size()];
      const int32_t exitValue = runOnce(each);
      const int left = leftovers();
      ++counts[each.name];
      if (left != 0 || exitValue != each.expectedExit) {
        std::printf("run %d (%s): exit value %d (expected %d), %d LRE entries left; its log:\n",
                    i + 1, each.name, exitValue, each.expectedExit, left);
        printFile(log());
        return false;
      }
    }
    for (const auto& [name, count] : counts) std::printf("  %-17s %5d runs\n", name.c_str(), count);
    std::printf("%d runs, 0 LRE entries left\n", runs);
    return true;
  }

 private:
  String pack(const char* name, const std::string& descriptor, const std::string& script) {
    const String directory = inDirectory(work_, name);
    (void)sys::createDirectory(directory);
    const String instructions = inDirectory(directory, "instructions.txt");
    const String jvm = inDirectory(directory, "soak.jvm");
    const String launch = inDirectory(directory, "launch.txt");
    writeText(instructions,
              "INSTRUCTIONS:\n  FIND_JVM 0 0\n  JMP0 @N1@ END\n  LAUNCH @S2@ 0\n  :END\n/:\n");
    writeText(jvm, "DESC: soak\n" + descriptor);
    writeText(launch, "DESC: soak\n" + script);
    const String launcher = inDirectory(directory, "launcher");
    try {
      writeLauncherFile(launcher, stub_,
                        {{instructions, kInstructionsFile, 0, "instructions.txt"},
                         {jvm, kJvmDescriptorFile, 1, "soak.jvm"},
                         {launch, kLaunchScriptFile, 2, "launch.txt"},
                         {verifier_, kVerifierArchive, 3, "Verify.jar"}},
                        0);
    } catch (const LauncherException& failure) {
      std::printf("leftovers: %s\n", failure.message().cStr());
      return String();
    }
    return launcher;
  }

  // One run as the entry point makes it, with the end-of-run removal.
  int32_t runOnce(const Case& each) {
    RunContext context;
    (void)sys::deleteFile(log());
    StringList args;
    args.append("-tw:silent");
    args.append("-tw:log");
    args.append(log());
    args.append("-tw:tempdir");
    args.append(temp_);
    for (const String& argument : each.extraArguments) args.append(argument);
    int32_t exitValue = 0;
    {
      std::unique_ptr<sys::test_hooks::InjectedFailure> failWrites;
      if (each.failWrites) {
        failWrites = std::make_unique<sys::test_hooks::InjectedFailure>(
            sys::test_hooks::Operation::kFileWrite, sys::kErrorDiskFull);
      }
      exitValue = runLauncher(context, args, each.launcher).exitValue;
    }
    removeTempFiles(context);
    return exitValue;
  }

  String log() const { return inDirectory(work_, "run.log"); }

  static void printFile(const String& path) {
    sys::File file;
    if (!file.openForReading(path).ok()) return;
    char buffer[4096];
    uint32_t got = 0;
    for (uint64_t at = 0; file.readAt(at, buffer, sizeof buffer, got).ok() && got > 0; at += got) {
      std::fwrite(buffer, 1, got, stdout);
    }
  }

  int leftovers() const {
    int count = 0;
    sys::DirectoryListing listing;
    sys::DirectoryEntry entry;
    if (!listing.open(joinPath(temp_, "*"), entry).ok()) return 0;
    do {
      const std::string& name = entry.name.str();
      if (name.size() >= 3 && (name[0] == 'L' || name[0] == 'l') &&
          (name[1] == 'R' || name[1] == 'r') && (name[2] == 'E' || name[2] == 'e')) {
        ++count;
      }
    } while (listing.next(entry).ok());
    return count;
  }

  String work_;
  String temp_;
  String home_;
  String verifier_;
  String stub_;
  std::vector<Case> cases_;
};

}  // namespace
}  // namespace tw

int main(int argc, char** argv) {
  tw::sys::initProcess(argc, argv);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 1000;
  tw::String base;
  tw::String work;
  if (!tw::sys::tempPath(base).ok() || !tw::sys::tempFileName(base, "TWK", work).ok()) {
    std::printf("leftovers: no scratch directory\n");
    return 1;
  }
  (void)tw::sys::deleteFile(work);
  (void)tw::sys::createDirectory(work);
  tw::Soak soak(work);
  const bool passed = soak.prepare() && soak.run(runs);
  tw::RunContext cleanup;
  tw::deletePath(cleanup, work);
  return passed ? 0 : 1;
}
