/*
 * Carries out the find and verify commands and leaves the outcome in numbered variables: N1 is 1
 * or 0, S1 the JVM home and, after a search, S2 the matched-JVM file. findJvmCommand clears all
 * three and lets takeFirstFound fill them. verifyCommand turns an embedded file id into a
 * descriptor for verifyJvmCommand, which checks one home instead of searching. Finding no match is
 * a normal result that is logged, while real failures are thrown.
 */
#include "commands/search_commands.h"

#include <memory>
#include <string>

#include "base/exceptions.h"
#include "base/owning_list.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "core/run_settings.h"
#include "core/status_display.h"
#include "discovery/candidate_check.h"
#include "instructions/variables.h"
#include "jvm/jvm_file.h"
#include "jvm/matched_jvm.h"
#include "payload/file_layout.h"

namespace tw {

namespace {

String number(int32_t value) { return String(std::to_string(value)); }

// The level tells the two uses apart: plain when a search ran and found nothing, error when it
// broke off.
void reportNotFound(RunContext& context, const String& text, int32_t level,
                    bool showFailureMessage) {
  logMessage(context, text, level);
  if (showFailureMessage) uiShowError(context, text);
}

// Sets S1, S2 and N1 for the first JVM found, if any.
void takeFirstFound(JvmSearch& search, bool showFailureMessage, const String& noJvmMessage,
                    const String& downloadUrl) {
  OwningList<MatchedJvm> results;
  search.findJvm(results);
  // The list keeps ownership, so found is valid only inside this function. It is null when the
  // search found nothing.
  MatchedJvm* found = results.get(0);
  // A caller's own message replaces the standard one and is shown together with the download URL.
  if (!found && !noJvmMessage.empty()) {
    logMessage(search.context(), noJvmMessage, kLogPlain);
    if (showFailureMessage) uiShowNoJvm(search.context(), noJvmMessage, downloadUrl);
    return;
  }
  if (!found) {
    reportNotFound(search.context(), messageForCode(kMessageNoSuitableJvm), kLogPlain,
                   showFailureMessage);
    return;
  }
  // Written before the variables are set: if this throws, S1 and S2 stay empty and N1 stays 0.
  const String file = found->writeJvmFile(search.context());
  logMessage(search.context(), "Matching JVM home is " + found->home(), kLogPlain);
  logMessage(search.context(), "Matching JVM file is " + file, kLogPlain);
  setPathVariable(search.context(), 1, found->home());
  setPathVariable(search.context(), 2, file);
  setNumberVariable(search.context(), 1, 1);
}

}  // namespace

void showSearchPhase(RunContext& context, bool showProgress) {
  if (showProgress) {
    uiShowPhase(context, kPhaseSearching);
    uiShowProgress(context);
  } else {
    uiHideProgress(context, 0);
  }
}

void findJvmCommand(JvmSearch& search, bool showProgress, bool showFailureMessage,
                    const String& noJvmMessage, const String& downloadUrl) {
  logMessage(search.context(), "Finding a JVM", kLogPlain);
  showSearchPhase(search.context(), showProgress);
  // Cleared before the search, so neither a failure nor an empty result leaves values of an
  // earlier run behind.
  setStringVariable(search.context(), 1, String());
  setStringVariable(search.context(), 2, String());
  setNumberVariable(search.context(), 1, 0);
  try {
    takeFirstFound(search, showFailureMessage, noJvmMessage, downloadUrl);
  } catch (const TempAreaException&) {
    // What failed is the temporary area, not the search: the run reports
    // that alone.
    throw;
  } catch (const LauncherException& failure) {
    reportNotFound(search.context(),
                   messageForCode(kMessageNoSuitableJvm) + " " + failure.message(), kLogError,
                   showFailureMessage);
    // The log and display got the reason with the message code in front; the caller gets the bare
    // reason and need not report it again.
    throw LauncherException(failure.message());
  }
}

void verifyCommand(const FileIndex& index, JvmSearch& search, bool showProgress,
                   bool showFailureMessage, int32_t fileId) {
  // Comes before the checks of the id, so the display changes even when one of them throws.
  showSearchPhase(search.context(), showProgress);
  const FileIndexEntry* entry = index.entryById(fileId);
  // The three checks throw without logging or showing anything here, and they leave N1 as it was.
  if (!entry) {
    throw LauncherException("Cannot verify jvm file at index " + number(fileId) +
                            " because it does not exist.");
  }
  if (entry->type() != kJvmDescriptorFile) {
    throw LauncherException(
        "To verify a JVM, use an index of a jvm file. The index passed in was " + number(fileId) +
        " which corresponds to the file named " + entry->name());
  }
  // An entry of the right type can still lack a parsed tag file, for instance when the index was
  // read without them, and the call below dereferences it.
  if (!entry->tagFile()) {
    throw LauncherException("The jvm file with file id " + number(fileId) + " could not be read.");
  }
  verifyJvmCommand(search, showProgress, showFailureMessage, *entry->tagFile(),
                   search.context().settings.userJavaHome);
}

void verifyJvmCommand(JvmSearch& search, bool showProgress, bool showFailureMessage,
                      TagFile& descriptor, const String& home) {
  // S1 is not cleared here: after a mismatch it keeps its old value, so N1 must be read first.
  setNumberVariable(search.context(), 1, 0);
  if (showProgress) uiSetDetail(search.context(), kDetailVerifying, descriptor.value("DESC", 0));
  JvmFile jvm(descriptor);
  const VerifierSettings& verifier = search.verifierForChecks();
  // An empty home, such as an unset user Java home passed by verifyCommand, leaves no path to
  // check, so the descriptor is all that checkOwnHome is given.
  std::unique_ptr<MatchedJvm> matched = home.empty()
                                            ? checkOwnHome(search.context(), jvm, verifier)
                                            : checkCandidate(search.context(), jvm, home, verifier);
  if (matched) {
    // Read from the descriptor after the check, because the home argument may be empty.
    const String verifiedHome = descriptor.value(kJvmHomeTag, 0);
    setNumberVariable(search.context(), 1, 1);
    setPathVariable(search.context(), 1, verifiedHome);
    logMessage(search.context(), "After VERIFY, the jvm home is " + verifiedHome, kLogPlain);
    return;
  }
  // A mismatch returns normally with N1 at 0; nothing is thrown.
  if (showFailureMessage) uiShowError(search.context(), messageForCode(kMessageInvalidJvm));
  logMessage(search.context(), "In VERIFY, the jvm is invalid.", kLogPlain);
}

}  // namespace tw
