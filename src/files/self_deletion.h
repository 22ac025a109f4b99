// Deferred deletion of a launcher that runs as an extracted copy: its own
// file and directory go once it has ended.
#ifndef TW_FILES_SELF_DELETION_H_
#define TW_FILES_SELF_DELETION_H_

#include <cstdint>

#include "base/string.h"
#include "base/string_list.h"
#include "core/run_context.h"

namespace tw {

// Arranges the deletion of the running launcher file and the directory
// holding it: lines in WinInit.Ini on the 95/98/Me family, a hidden batch
// file elsewhere on Windows, a direct deletion on Linux. Failures are not
// reported: the launcher file simply stays.
void scheduleSelfDeletion(RunContext& context);

// The lines of the clean-up batch file that deletes file, then dir when it
// is empty, then itself (bat). With a debug log path, two lines report to it.
// The paths are escaped for cmd, so that each line names exactly them.
StringList cleanupBatchLines(const String& file, const String& dir, const String& bat,
                             const String& debugLog);

// The content of WinInit.Ini with lines added to its "[Rename]" section,
// which is added at the end, on a line of its own, when there is none.
String withRenameLines(const String& content, const StringList& lines);

// Lines "NUL=<short path>" for the [Rename] section of WinInit.Ini, which
// the 95/98/Me family carries out at its next start.
class WinInitRenamer {
 public:
  WinInitRenamer() = default;
  WinInitRenamer(const WinInitRenamer&) = delete;
  WinInitRenamer& operator=(const WinInitRenamer&) = delete;

  void addFile(const String& path);

  // Adds the lines to WinInit.Ini in the Windows directory (or to iniPath
  // when given). Returns 0 or the system's error code; the lines are kept
  // when it fails.
  uint32_t write(const String& iniPath = String());

  const StringList& lines() const { return lines_; }

 private:
  StringList lines_;
};

}  // namespace tw

#endif  // TW_FILES_SELF_DELETION_H_
