// The evaluation rules of instruction words on any text: variable
// substitution, numbers, truth values, plain and quoted values, the file
// argument and the words of a line. The first byte of the input chooses the
// rule; the next ten lines are the values of S1 ... S10, so that references
// can lead from one variable to the next, the five bytes after them the
// values of N1 ... N5, and the rest is the text evaluated.
#include <string>

#include "base/exceptions.h"
#include "fuzz_support.h"
#include "instructions/instructions.h"
#include "instructions/variables.h"
#include "tags/tag_file.h"

using namespace tw;

namespace {

template <typename Evaluation>
void attempt(Evaluation evaluation) {
  try {
    evaluation();
  } catch (const LauncherException&) {
  } catch (const InstructionsException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t rule = data[0] % 7;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  RunContext run;
  size_t start = 0;
  for (int32_t number = 1; number <= kStringVariableCount; ++number) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) break;
    setStringVariable(run, number, String(input.substr(start, end - start)));
    start = end + 1;
  }
  for (int32_t number = 1; number <= kNumberVariableCount && start < input.size(); ++number) {
    setNumberVariable(run, number, static_cast<signed char>(input[start++]));
  }
  const String text(input.substr(start));

  TagFile noTags;
  Instructions instructions(run, noTags);
  const String context("fuzz");
  switch (rule) {
    case 0:
      attempt([&] {
        String copy = text;
        instructions.substituteVariables(copy, context);
      });
      break;
    case 1:
      attempt([&] { instructions.evaluateNumber(text, context); });
      break;
    case 2:
      attempt([&] { instructions.evaluateShort(text, context); });
      break;
    case 3:
      attempt([&] { instructions.evaluateBoolean(text, context); });
      break;
    case 4:
      attempt([&] {
        String copy = text;
        instructions.evaluateValue(copy, context);
      });
      break;
    case 5:
      attempt([&] {
        uint32_t position = 0;
        String result;
        while (position < text.length()) {
          uint32_t before = position;
          instructions.readFileArgument(text, position, result, context);
          if (position <= before) break;
        }
      });
      break;
    default: {
      uint32_t position = 0;
      String word;
      while (nextToken(text, position, word)) {
      }
    }
  }
  return 0;
}
