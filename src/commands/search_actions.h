// The search actions: what an input file asks of the JVM search (SEARCH,
// SEARCH_ALL, VERIFY_JVM), answered on standard output, one item a line,
// for the Java program that asked. They share the work of the search
// commands (search_commands.h).
#ifndef TW_COMMANDS_SEARCH_ACTIONS_H_
#define TW_COMMANDS_SEARCH_ACTIONS_H_

#include "base/string.h"
#include "discovery/jvm_search.h"

namespace tw {

// SEARCH: "1", the home and the matched-JVM file (which then outlives the
// launcher) when a JVM is found, "0" when none is. A failing search writes
// nothing; the search has already logged and shown why.
void searchAction(JvmSearch& search, bool showProgress, bool showFailMessage);

// SEARCH_ALL: the number of JVMs on the fixed drives that a descriptor
// accepts, then the home and matched-JVM file of each (the files outlive
// the launcher). A failing search is logged and, with showFailMessage,
// shown; it ends the answer with "0".
void searchAllAction(JvmSearch& search, bool showProgress, bool showFailMessage);

// VERIFY_JVM: "1" when the JVM at javaHome matches the descriptor file,
// "0" otherwise. Throws LauncherException, before writing anything, when
// the descriptor file cannot be read.
void verifyJvmAction(JvmSearch& search, bool showProgress, bool showFailMessage,
                     const String& descriptorFile, const String& javaHome);

}  // namespace tw

#endif  // TW_COMMANDS_SEARCH_ACTIONS_H_
