// The launcher's command line split into arguments, program name first.
#ifndef TW_SHELL_ARGUMENT_LIST_H_
#define TW_SHELL_ARGUMENT_LIST_H_

#include <cstdint>

#include "base/string.h"
#include "base/string_list.h"
#include "core/run_settings.h"

namespace tw {

class ArgumentList {
 public:
  // On the NT family (and on Linux) the system splits the command line; on
  // the 95/98/Me family the launcher's own rules (splitCommandLine9x) do.
  bool parseCommandLine(const RunSettings& settings);

  int32_t count() const { return arguments_.count(); }
  // The argument at index, or null outside 0 ... count - 1.
  const char* argument(int32_t index) const;

 private:
  StringList arguments_;
};

// The launcher's own splitting of an 8-bit command line, used on the
// 95/98/Me family: white space separates, double quotes group, and after
// the program name a backslash escapes the next character. Arguments that
// come out empty are dropped.
StringList splitCommandLine9x(const String& line);

}  // namespace tw

#endif  // TW_SHELL_ARGUMENT_LIST_H_
