// The search commands: the instructions that run the JVM search (FIND_JVM)
// or verify one JVM (VERIFY), whose work the input files' search actions
// (search_actions.h) share. The search itself is discovery/jvm_search.h.
// The results go to the instructions' variables: N1 is 1 for success and 0
// otherwise, S1 holds the JVM home and S2 the matched-JVM file.
#ifndef TW_COMMANDS_SEARCH_COMMANDS_H_
#define TW_COMMANDS_SEARCH_COMMANDS_H_

#include <cstdint>

#include "base/string.h"
#include "discovery/jvm_search.h"
#include "payload/file_index.h"
#include "tags/tag_file.h"

namespace tw {

// The display of a search about to run: with showProgress the searching
// phase and the progress bar, without it no progress at all.
void showSearchPhase(RunContext& context, bool showProgress);

// FIND_JVM: runs the search and, when it finds a JVM, writes its matched-JVM
// file (removed at the end of the run) and sets S1, S2 and N1. A JVM not
// found is logged and, with showFailureMessage, shown. A failing search is
// logged and shown the same way behind the advice, then thrown on as
// LauncherException with its own message. A noJvmMessage (the launch
// script's own text) replaces the string table's for a JVM not found, and
// is shown as the message of a failing run (uiShowNoJvm, with downloadUrl,
// the address to get Java from).
void findJvmCommand(JvmSearch& search, bool showProgress, bool showFailureMessage,
                    const String& noJvmMessage = String(), const String& downloadUrl = String());

// VERIFY: verifies the descriptor entry of index with this id, at the Java
// home the user gave or, without one, at the descriptor's own JVM_HOME.
// Throws LauncherException when there is no such entry, it is no descriptor
// or it could not be read.
void verifyCommand(const FileIndex& index, JvmSearch& search, bool showProgress,
                   bool showFailureMessage, int32_t fileId);

// The verification that VERIFY and the VERIFY_JVM action share: checks the
// JVM at home (or, when home is empty, at the descriptor's own JVM_HOME,
// which then needs JVM_PROPERTIES) against the descriptor with the search's
// verifier. Sets N1 to 1 and S1 to the home on success; an invalid JVM is
// logged and, with showFailureMessage, shown. The descriptor keeps the home
// it was checked at in JVM_HOME.
void verifyJvmCommand(JvmSearch& search, bool showProgress, bool showFailureMessage,
                      TagFile& descriptor, const String& home);

}  // namespace tw

#endif  // TW_COMMANDS_SEARCH_COMMANDS_H_
