// The walk of the disk scan: every file whose path ends in one of the
// executable names is reported to a listener, which decides whether the
// scan goes on. The base temporary directory, the system's temporary
// folders (the user's temporary folder, and the Temp folder of Windows or
// /tmp and /var/tmp), the folders directly below a scan root whose names
// begin with RECYCLE, and the directories the platform keeps out of scans
// (links on Windows; /proc, /sys and /dev on Linux) are not listed.
#ifndef TW_DISCOVERY_DISK_SCANNER_H_
#define TW_DISCOVERY_DISK_SCANNER_H_

#include "base/string.h"
#include "base/string_list.h"
#include "core/directory_walker.h"

namespace tw {

class ExecutableListener {
 public:
  virtual ~ExecutableListener() = default;
  // Called for a file whose path ends in an executable name; true ends
  // the whole scan.
  virtual bool onExecutableFound(const String& path) = 0;
};

class DiskScanner : public DirectoryWalker {
 public:
  // names: the executable names (relative paths such as jre\bin\java.exe),
  // each compared once per file; baseTempDir: the base temporary directory.
  DiskScanner(RunContext& context, const StringList& names, const String& baseTempDir,
              ExecutableListener& listener);

  // Walks one scan root, which ends in a separator ("C:\").
  bool walk(const String& root) override;

  // Reports path once for every name it ends in (letter case ignored, the
  // name whole or after a separator); true when the listener ended the scan.
  bool visitFile(const String& path) override;

  // directory ends in a separator.
  bool skipDirectory(const String& directory) override;

 private:
  bool endsWithName(const String& path, const String& name) const;

  const StringList& names_;
  StringList tempDirs_;  // each with a trailing separator
  ExecutableListener& listener_;
  String root_;  // the root being walked
};

}  // namespace tw

#endif  // TW_DISCOVERY_DISK_SCANNER_H_
