// The Java runtime a launcher file carries (a runtime entry: a zip archive
// named by its SHA-256), unpacked once per user into the cache folder
// (runtimes/<hash>) and used from there by every later run.
//
// An unpacking goes into a fresh folder beside that name, checks the file
// count and sizes against the file index, writes a record of every file
// and its size last and renames the folder into place; a launcher that
// loses the rename to another uses the other's folder. A folder whose
// record does not match what is on the disk is unpacked again. While a run
// uses a folder it holds the lock file beside it (<hash>.lock) shared; a
// run that unpacks removes the runtime folders that no run has used for
// kUnusedDaysBeforeRemoval days and that no run holds.
#ifndef TW_RUNTIME_BUNDLED_RUNTIME_H_
#define TW_RUNTIME_BUNDLED_RUNTIME_H_

#include <cstdint>

#include "base/string.h"
#include "core/run_context.h"
#include "payload/file_index.h"
#include "payload/file_index_entry.h"
#include "platform/machine.h"
#include "platform/system.h"

namespace tw {

inline constexpr uint64_t kUnusedDaysBeforeRemoval = 90;
// A run rewrites the record of the last use only when it is older than
// this, which spares most runs a file write; the removal counts in days.
inline constexpr uint64_t kRecentUseSeconds = 3600;
// The files the launcher keeps in a runtime folder beside the runtime's
// own: the record of the unpacked files, and the time of the last use.
inline constexpr char kRuntimeRecordName[] = ".tarrowind-record";
inline constexpr char kRuntimeUsedName[] = ".tarrowind-used";

// The first runtime entry of the payload, or null.
const FileIndexEntry* runtimeEntryOf(const FileIndex& payload);

class BundledRuntime {
 public:
  // entry lies in the run's launcher file; both must outlive this object.
  BundledRuntime(RunContext& context, Machine& machine, const FileIndexEntry& entry)
      : context_(context), machine_(machine), entry_(entry) {}
  BundledRuntime(const BundledRuntime&) = delete;
  BundledRuntime& operator=(const BundledRuntime&) = delete;

  // The runtime's home in the cache, unpacked first when it is not there
  // whole. Empty, with one log line saying why, when it cannot be had (no
  // usable cache, a damaged or unsafe archive, a runtime of the other
  // platform, a full disk); nothing half-unpacked is left then. Only the
  // first call does the work; later ones give its answer.
  const String& home();

 private:
  String prepare();
  bool unpackInto(const String& folder, bool& diskFull, String& failure);
  void recordUse(const String& folder);

  RunContext& context_;
  Machine& machine_;
  const FileIndexEntry& entry_;
  bool prepared_ = false;
  String home_;
  sys::FileLock lock_;
};

// Whether the record in folder names files that are all there with their
// sizes.
bool runtimeFolderIsWhole(const String& folder);

// Whether folder records a use within kRecentUseSeconds before now.
bool runtimeUseIsRecent(const String& folder, uint64_t now);

// Removes the runtime folders of runtimes (except keep) whose last use
// lies more than kUnusedDaysBeforeRemoval days before now and whose lock no
// run holds.
void removeUnusedRuntimes(RunContext& context, const String& runtimes, const String& keep,
                          uint64_t now);

}  // namespace tw

#endif  // TW_RUNTIME_BUNDLED_RUNTIME_H_
