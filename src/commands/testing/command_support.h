// The fixture of the JVM commands' tests: the search fixture with the
// instruction variables, which the commands set, fresh for every test.
#ifndef TW_COMMANDS_TESTING_COMMAND_SUPPORT_H_
#define TW_COMMANDS_TESTING_COMMAND_SUPPORT_H_

#include "discovery/testing/search_support.h"
#include "instructions/variables.h"

namespace tw::testing_support {

class CommandTest : public SearchTest {};

}  // namespace tw::testing_support

#endif  // TW_COMMANDS_TESTING_COMMAND_SUPPORT_H_
