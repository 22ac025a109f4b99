// The instructions of a run: the lines of the INSTRUCTIONS tag of a tag file,
// with the evaluation rules of their words (variables written @S1@ or @N2@,
// numbers, truth values, plain or quoted values) and the interpreter that
// executes them.
#ifndef TW_INSTRUCTIONS_INSTRUCTIONS_H_
#define TW_INSTRUCTIONS_INSTRUCTIONS_H_

#include <cstdint>

#include "base/string.h"
#include "base/string_list.h"
#include "core/run_context.h"
#include "instructions/jvm_commands.h"

namespace tw {

class TagFile;

// Reads the next word of line from position: skips white space, collects
// bytes up to the next white space, and moves position one byte past the
// byte that ended the word. False when no word was left.
bool nextToken(const String& line, uint32_t& position, String& word);

// Whether word is the name of a command (or the comment mark "//").
bool isInstructionCommand(const String& word);
// The command names, for a reader that checks instructions.
StringList instructionCommandNames();

class Instructions {
 public:
  static constexpr const char* kTagName = "INSTRUCTIONS";

  // The tag file is not owned; it must outlive the instructions.
  // run is the run whose variables the instructions read and set.
  Instructions(RunContext& run, const TagFile& tagFile);

  // Replaces every variable reference in text by its value, pass after pass,
  // until a pass replaces nothing; @@ stands for one @ (variable_expansion.h).
  void substituteVariables(String& text, const String& context) const;

  int32_t evaluateNumber(const String& text, const String& context) const;
  int16_t evaluateShort(const String& text, const String& context) const;
  bool evaluateBoolean(const String& text, const String& context) const;
  // One word, or one quoted string, with variables substituted.
  void evaluateValue(String& text, const String& context) const;
  // The file name argument of LAUNCH: a word or a quoted string.
  void readFileArgument(const String& line, uint32_t& position, String& result,
                        const String& context) const;
  // The index of the first line that reads exactly ":" + label.
  int32_t findLabel(const String& label) const;
  // Throws InstructionsException with the current line number.
  [[noreturn]] void instructionError(const String& message) const;

  // Executes the lines, reaching the JVM commands through commands; the
  // result of the last LAUNCH or ILAUNCH, or 0, or the value of an EXIT,
  // which ends the lines.
  int32_t execute(JvmCommands& commands);
  // What the last LAUNCH or ILAUNCH wrote to its error output.
  const String& launchErrorOutput() const { return launchErrorOutput_; }

  int32_t lineCount() const;
  String line(int32_t index) const;
  int32_t currentLine() const { return currentLine_; }

 private:
  void executeCommand(JvmCommands& commands, const String& command, const String& line,
                      uint32_t position);
  void executeSet(const String& line, uint32_t position);
  void keepLaunchResult(const LaunchResult& launched);
  String requireWord(const String& line, uint32_t& position, const char* missingMessage) const;

  RunContext& run_;
  const TagFile& tagFile_;
  int32_t currentLine_ = 0;
  int32_t result_ = 0;
  bool exited_ = false;
  String launchErrorOutput_;
};

// What a run gives the launcher: its exit value and what the last launched
// program wrote to its error output.
struct RunResult {
  int32_t exitValue = 0;
  String launchErrorOutput;
};

// Runs instructions with commands; exit value -1 when there are none. An
// InstructionsException becomes a LauncherException that names the line.
RunResult runInstructions(Instructions* instructions, JvmCommands& commands);

// The INITIALIZE_UI command: the initialising status with the title.
void initializeUiCommand(RunContext& context);

}  // namespace tw

#endif  // TW_INSTRUCTIONS_INSTRUCTIONS_H_
