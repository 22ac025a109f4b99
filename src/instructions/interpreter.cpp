// Execution of the instruction lines: the command table, the reading of
// each command's arguments, and the commands that steer the interpreter.
#include "base/exceptions.h"
#include "base/numbers.h"
#include "core/status_display.h"
#include "instructions/instructions.h"
#include "instructions/jvm_commands.h"
#include "instructions/variables.h"
#include "tags/tag_text.h"

namespace tw {

namespace {

// Each value needs a row in kCommands, which makes its name known, and a case in executeCommand,
// which carries it out.
enum class Command {
  kFindJvm,
  kGoto,
  kIlaunch,
  kInitializeUi,
  kInstallJvm,
  kJmp0,
  kLaunch,
  kSet,
  kVerify,
  kExecuteLauncher,
  kExit,
  kComment
};

struct CommandName {
  const char* name;
  Command command;
};

// Matched exactly, in this order.
const CommandName kCommands[] = {
    {"FIND_JVM", Command::kFindJvm},
    {"GOTO", Command::kGoto},
    {"ILAUNCH", Command::kIlaunch},
    {"INITIALIZE_UI", Command::kInitializeUi},
    {"INSTALL_JVM", Command::kInstallJvm},
    {"JMP0", Command::kJmp0},
    {"LAUNCH", Command::kLaunch},
    {"SET", Command::kSet},
    {"VERIFY", Command::kVerify},
    {"EXECUTE_LAUNCHER", Command::kExecuteLauncher},
    {"EXIT", Command::kExit},
    {"//", Command::kComment},
};

// These texts reach the user as the error for a missing argument. The INSTALL_JVM text also serves
// for a number out of range, and the LAUNCH file text is a context passed on to the argument
// reader.
const char kFindJvmFirst[] =
    "The first argument to FIND_JVM should be a 1 if the UI should be displayed or a 0 if the UI "
    "should be suppressed.";
const char kFindJvmSecond[] =
    "The second argument to FIND_JVM should be a 1 if a find failure message should be displayed "
    "in a UI or 0 if no message should be displayed.";
const char kVerifyFirst[] =
    "The first argument to VERIFY should be a 1 if the UI should be displayed or a 0 if the UI "
    "should be suppressed.";
const char kVerifySecond[] =
    "The second argument to VERIFY should be a 1 if a find failure message should be displayed in "
    "a UI or 0 if no message should be displayed.";
const char kVerifyThird[] =
    "The third argument to VERIFY should be the file index number of the jvm file.";
const char kInstallJvmMode[] = "The first argument to INSTALL_JVM should be a 0, 1 or 2.";
const char kLaunchFileContext[] = "Invalid jvm file name specified in LAUNCH.";
const char kLaunchSeconds[] =
    "The second argument to LAUNCH should be the number of seconds to display the UI during the "
    "launch.";
const char kIlaunchFirst[] =
    "The first argument to ILAUNCH should be the file index number of the jvm file.";
const char kIlaunchSecond[] =
    "The second argument to ILAUNCH should be the number of seconds to display the UI during the "
    "launch.";
const char kExecuteLauncherFirst[] =
    "The EXECUTE_LAUNCHER command requires the position of an embedded launcher in the file index "
    "as its argument.";
const char kExitValue[] = "The EXIT command requires the exit value as its only argument.";
const char kGotoLabel[] = "The GOTO command requires a label as its only argument.";
const char kJmp0Label[] = "JMP0 requires a jump label as its second argument.";

const String kNoContext;

// Sets command only when it returns true; the caller must not read it otherwise.
bool findCommand(const String& word, Command& command) {
  for (const CommandName& entry : kCommands) {
    if (word == entry.name) {
      command = entry.command;
      return true;
    }
  }
  return false;
}

}  // namespace

// A label such as :END is not a command, so a checker has to recognise label lines itself.
bool isInstructionCommand(const String& word) {
  Command command;
  return findCommand(word, command);
}

StringList instructionCommandNames() {
  StringList names;
  for (const CommandName& entry : kCommands) {
    // The comment mark is left out of the list, although isInstructionCommand accepts it.
    if (entry.command != Command::kComment) names.append(String(entry.name));
  }
  return names;
}

// Moves position past the word, so successive calls read successive arguments. It returns only
// with a word in hand, because instructionError does not return.
String Instructions::requireWord(const String& line, uint32_t& position,
                                 const char* missingMessage) const {
  String word;
  if (!nextToken(line, position, word)) instructionError(missingMessage);
  return word;
}

int32_t Instructions::execute(JvmCommands& commands) {
  // The outcome of an earlier execution is cleared, but the variables in the run context keep
  // their values.
  result_ = 0;
  exited_ = false;
  launchErrorOutput_ = String();
  const int32_t count = lineCount();
  // The counter is a member because jumps set it and errors take their line number from it. A jump
  // stores the index of the label line, and the increment then moves on: for a label at index 3,
  // execution continues at 4.
  for (currentLine_ = 0; currentLine_ < count && !exited_; ++currentLine_) {
    const String text = line(currentLine_);
    uint32_t position = 0;
    String command;
    // A line without a word is an error, not an empty statement.
    if (!nextToken(text, position, command)) instructionError("No command specified.");
    // Reading the first byte is valid since a word that was found has at least one. Whatever
    // follows the colon, the line does nothing when reached in sequence.
    if (command[0] == ':') continue;  // a label line
    executeCommand(commands, command, text, position);
  }
  return result_;
}

// Words are cut from the line first and their variables replaced afterwards, so a blank inside a
// value cannot shift the later arguments. Apart from SET, which works on the whole rest of the
// line, commands leave surplus words unread.
void Instructions::executeCommand(JvmCommands& commands, const String& word, const String& text,
                                  uint32_t position) {
  Command command;
  if (!findCommand(word, command)) instructionError("Invalid command (" + word + "). ");
  switch (command) {
    case Command::kInitializeUi:
      initializeUiCommand(run_);
      break;
    case Command::kFindJvm: {
      // Each argument is read in a statement of its own. Inside one call the order of evaluation
      // would be unspecified, and the words could go to the wrong parameters.
      bool showProgress = evaluateBoolean(requireWord(text, position, kFindJvmFirst), kNoContext);
      bool showFailure = evaluateBoolean(requireWord(text, position, kFindJvmSecond), kNoContext);
      commands.findJvm(showProgress, showFailure);
      break;
    }
    case Command::kVerify: {
      bool showProgress = evaluateBoolean(requireWord(text, position, kVerifyFirst), kNoContext);
      bool showFailure = evaluateBoolean(requireWord(text, position, kVerifySecond), kNoContext);
      int32_t fileId = evaluateNumber(requireWord(text, position, kVerifyThird), kNoContext);
      commands.verify(showProgress, showFailure, fileId);
      break;
    }
    case Command::kInstallJvm: {
      String word1;
      if (!nextToken(text, position, word1)) instructionError(kInstallJvmMode);
      int32_t mode = evaluateNumber(word1, kNoContext);
      // A word that is no number has already failed in evaluateNumber with its own message; this
      // refuses numbers such as 3 or -1.
      if (mode < 0 || mode > 2) instructionError(kInstallJvmMode);
      commands.installJvm(mode);
      break;
    }
    case Command::kLaunch: {
      String file;
      // The file name may be quoted and contain blanks, which nextToken would split; the reader
      // leaves position ready for the seconds.
      readFileArgument(text, position, file, kLaunchFileContext);
      String seconds = requireWord(text, position, kLaunchSeconds);
      keepLaunchResult(commands.launch(file, evaluateShort(seconds, kNoContext)));
      break;
    }
    case Command::kIlaunch: {
      int32_t fileId = evaluateNumber(requireWord(text, position, kIlaunchFirst), kNoContext);
      String seconds = requireWord(text, position, kIlaunchSecond);
      keepLaunchResult(commands.ilaunch(fileId, evaluateShort(seconds, kNoContext)));
      break;
    }
    case Command::kExecuteLauncher: {
      String entry = requireWord(text, position, kExecuteLauncherFirst);
      commands.executeLauncher(evaluateNumber(entry, kNoContext));
      break;
    }
    case Command::kExit:
      // Replaces the result of an earlier launch, while that launch's error output stays. The flag
      // stops the loop before the next line.
      result_ = evaluateNumber(requireWord(text, position, kExitValue), kNoContext);
      exited_ = true;
      break;
    case Command::kGoto:
      currentLine_ = findLabel(requireWord(text, position, kGotoLabel));
      break;
    case Command::kJmp0: {
      String valueWord;
      nextToken(text, position, valueWord);  // an absent word fails as an empty expression
      int32_t value = evaluateNumber(valueWord, kNoContext);
      // The label word is required even when no jump follows, but it is looked up only for a value
      // of 0. So "JMP0 1" fails, while "JMP0 1 MISSING" goes on to the next line.
      String label = requireWord(text, position, kJmp0Label);
      if (value == 0) currentLine_ = findLabel(label);
      break;
    }
    case Command::kSet:
      executeSet(text, position);
      break;
    case Command::kComment:
      break;
  }
}

void Instructions::keepLaunchResult(const LaunchResult& launched) {
  // The exit code is taken even when nothing was launched, so -1 then replaces an earlier code.
  result_ = launched.exitCode;
  if (launched.launched) launchErrorOutput_ = launched.errorOutput;
}

void Instructions::executeSet(const String& text, uint32_t position) {
  // For a line that is just SET, nextToken leaves position at 4, beyond the length of 3, so the
  // check must come before substr.
  String rest = position < text.length() ? trimBlanks(text.substr(position)) : String();
  // The first = divides the line, so later ones belong to the value: S1 = a=b stores a=b.
  uint32_t equals = rest.find('=');
  if (equals == String::npos) instructionError("SET statement is missing =.");
  // Failures of the variable reference and the assignment carry no line number; rethrowing them
  // through instructionError adds the current one.
  try {
    VariableRef variable;
    variable.parseVariableRef(trimBlanks(rest.substr(0, equals)),
                              "Invalid variable specified on left hand side of SET statement.");
    // Nothing after the = gives an empty value, which empties a string variable but is refused for
    // a number variable.
    String value = trimBlanks(rest.substr(equals + 1));
    evaluateValue(value, "Invalid expression specified for SET command");
    variable.assignVariable(run_, value, "Invalid value specified for SET command");
  } catch (const LauncherException& failure) {
    instructionError(failure.message());
  }
}

void initializeUiCommand(RunContext& context) {
  uiShowPhase(context, 0);
  uiSetDetail(context, 0, String());
  uiShowProgress(context);
}

RunResult runInstructions(Instructions* instructions, JvmCommands& commands) {
  RunResult result;
  if (!instructions) {
    result.exitValue = -1;
    return result;
  }
  try {
    result.exitValue = instructions->execute(commands);
    // Copied only after the lines have ended normally; a run that throws gives no result at all.
    result.launchErrorOutput = instructions->launchErrorOutput();
    return result;
  } catch (const InstructionsException& failure) {
    // A GOTO to an absent label on the second line reads "Error in instructions. Label not found
    // (NOWHERE) Line number (2)".
    throw LauncherException("Error in instructions. " + failure.message() + " Line number (" +
                            decimal(failure.line()) + ")");
  }
}

}  // namespace tw
