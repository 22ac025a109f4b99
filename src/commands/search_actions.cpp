/*
 * Turns search results into answer lines, while reasons for failure go to the log and the status
 * display. SEARCH and VERIFY_JVM run the shared commands and read the outcome from the numbered
 * variables those set; SEARCH_ALL works on the result list directly.
 */
#include "commands/search_actions.h"

#include "base/exceptions.h"
#include "base/owning_list.h"
#include "base/string_list.h"
#include "commands/action_output.h"
#include "commands/search_commands.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "core/status_display.h"
#include "files/temp_area.h"
#include "instructions/variables.h"
#include "jvm/matched_jvm.h"
#include "tags/tag_file.h"

namespace tw {

void searchAction(JvmSearch& search, bool showProgress, bool showFailMessage) {
  try {
    findJvmCommand(search, showProgress, showFailMessage);
    // The command resets N1 to 0 before it searches, so an earlier result cannot be answered here.
    const int32_t found = getNumberVariable(search.context(), 1);
    writeAnswerLine(found);
    if (found == 0) return;
    writeAnswerLine(getStringVariable(search.context(), 1));
    writeAnswerLine(getStringVariable(search.context(), 2));
    forgetTempFile(search.context(), getStringVariable(search.context(), 2));
  } catch (const TempAreaException& failure) {
    // The search reports no failure of the temporary area itself.
    logMessage(search.context(), failure.message(), kLogError);
    // This clause must precede the one for LauncherException: findJvmCommand passes a
    // TempAreaException on unreported, but has already reported the others.
    if (showFailMessage) uiShowError(search.context(), failure.message());
  } catch (const LauncherException&) {
    // The search has logged and shown the reason; the caller sees no answer.
  } catch (const RunInterrupted&) {
    // Without this clause the catch-all below would log the interruption as an unexpected failure
    // and end it here.
    throw;
  } catch (...) {
    logMessage(search.context(), "Unexpected failure in search.", kLogError);
  }
}

void searchAllAction(JvmSearch& search, bool showProgress, bool showFailMessage) {
  logMessage(search.context(), "Finding all matching JVMs", kLogPlain);
  showSearchPhase(search.context(), showProgress);
  try {
    OwningList<MatchedJvm> results;
    search.findAll(results);
    // Every file is written before the answer begins: a write that fails
    // leaves the answer 0 alone, and the files written go at exit.
    StringList files;
    // Fills files in step with results, so one position serves both lists below.
    for (int32_t i = 0; i < results.count(); ++i) {
      files.append(results.get(i)->writeJvmFile(search.context()));
    }
    // Two JVMs give five lines: 2, home, file, home, file.
    writeAnswerLine(results.count());
    for (int32_t i = 0; i < results.count(); ++i) {
      forgetTempFile(search.context(), files.at(i));
      writeAnswerLine(results.get(i)->home());
      writeAnswerLine(files.at(i));
    }
  } catch (const LauncherException& failure) {
    // Exceptions of other kinds are not turned into the answer 0; they leave the function.
    const String text = messageForCode(kMessageSearchAll) + failure.message();
    logMessage(search.context(), text, kLogError);
    if (showFailMessage) uiShowError(search.context(), text);
    writeAnswerLine(0);
  }
}

void verifyJvmAction(JvmSearch& search, bool showProgress, bool showFailMessage,
                     const String& descriptorFile, const String& javaHome) {
  TagFile descriptor;
  logSyntaxErrors(search.context(), [&] { descriptor.load(descriptorFile); });
  verifyJvmCommand(search, showProgress, showFailMessage, descriptor, javaHome);
  // N1 is 1 after a match and 0 otherwise, so a finished check writes exactly one line.
  writeAnswerLine(getNumberVariable(search.context(), 1));
}

}  // namespace tw
