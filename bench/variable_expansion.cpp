// Variable expansion of instruction values: the time and the peak heap of
// values whose variable refers to itself, at 1, 10 and 100 KiB, each of
// which must fail with the self-reference error in time proportional to
// its size; and of ordinary values, which must expand as fast as before.
//
// A self-referential input is the pair of SET lines
//   SET S1 = "@@S1@@xxx...x"   (S1 becomes @S1@ followed by the x)
//   SET S2 = @S1@
// and two other shapes: a reference whose name is long (@S1xxx...x@, which
// names S1 as well), and a value that brings back a reference in every
// pass instead of within one.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "base/exceptions.h"
#include "instructions/instructions.h"
#include "instructions/variables.h"
#include "tags/tag_file.h"

// The heap in use and its peak, counted by replacing the global allocation
// functions.
namespace {
constexpr std::size_t kHeader = alignof(std::max_align_t);
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;
}  // namespace

void* operator new(std::size_t size) {
  char* block = static_cast<char*>(std::malloc(size + kHeader));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  liveBytes += size;
  peakBytes = std::max(peakBytes, liveBytes);
  return block + kHeader;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* pointer) noexcept {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - kHeader;
  liveBytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

struct Measurement {
  double seconds;
  std::size_t peakHeap;  // above what was in use before
  std::string outcome;
};

// Evaluates value as SET does, best of five; S1 is set to s1 first.
Measurement measure(tw::RunContext& run, const tw::Instructions& instructions,
                    const std::string& s1, const std::string& value, int repeats) {
  Measurement best{1e9, 0, ""};
  for (int round = 0; round < 5; ++round) {
    tw::setStringVariable(run, 1, tw::String(s1.c_str()));
    const std::size_t before = liveBytes;
    peakBytes = liveBytes;
    std::string outcome;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
      tw::String text(value.c_str());
      try {
        instructions.evaluateValue(text, "SET");
        outcome = "expanded to " + std::to_string(text.length()) + " bytes";
      } catch (const tw::InstructionsException& failure) {
        outcome = failure.message().str();
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
    if (seconds < best.seconds) best = {seconds, peakBytes - before, outcome};
  }
  return best;
}

void report(const char* name, const Measurement& m) {
  std::printf("%-42s %12.0f ns %7.2f MiB peak heap  %s\n", name, m.seconds * 1e9,
              m.peakHeap / (1024.0 * 1024.0), m.outcome.c_str());
}

}  // namespace

int main() {
  tw::TagFile tags;
  tw::RunContext run;
  const tw::Instructions instructions(run, tags);

  for (int kib : {1, 10, 100}) {
    const std::string x(static_cast<std::size_t>(kib) * 1024, 'x');
    char name[64];
    std::snprintf(name, sizeof name, "self-reference, growing, %3d KiB", kib);
    report(name, measure(run, instructions, "@S1@" + x, "@S1@", 1));
    std::snprintf(name, sizeof name, "self-reference, long name, %3d KiB", kib);
    report(name, measure(run, instructions, "@S1" + x + "@", "@S1@", 1));
    std::snprintf(name, sizeof name, "self-reference, every pass, %3d KiB", kib);
    report(name, measure(run, instructions, "@@S1@@", "\"@S1@" + x + "\"", 1));
  }

  // Ordinary values: a typical one, and one of 1,000 references to a
  // 100-byte value (100 KiB expanded).
  tw::setStringVariable(run, 2, "C:\\Program Files\\Java\\jre");
  tw::setNumberVariable(run, 1, 256);
  report("ordinary, typical value (per evaluation)",
         measure(run, instructions, "app.jar", "\"-cp @S1@;@S2@\\lib\\x.jar -Xmx@N1@m -Dh=@S2@\"",
                 100000));
  std::string references;
  for (int i = 0; i < 1000; ++i) references += "@S1@";
  report("ordinary, 1,000 references of 100 bytes",
         measure(run, instructions, std::string(100, 'v'), references, 100));
  return 0;
}
