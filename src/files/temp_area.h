// The temporary area: one base directory ("-tw:tempdir" or the system's
// temporary path) that holds every directory and file the launcher makes
// during a run, and the two lists of what the end-of-run removal deletes.
#ifndef TW_FILES_TEMP_AREA_H_
#define TW_FILES_TEMP_AREA_H_

#include "base/string.h"
#include "base/string_list.h"
#include "core/run_context.h"

namespace tw {

// Prefix of every temporary name, followed by up to four hex digits and .TMP.
inline constexpr const char* kTempPrefix = "LRE";

// How long newTempDir and newTempFile wait for a name while the system
// answers access denied (about five seconds), before they give up.
inline constexpr uint32_t kTempNameRetryMilliseconds = 200;
inline constexpr uint32_t kTempNameRetries = 25;

// The base directory: the context's tempDirOption as typed, filled with the
// system's temporary path on first use. Checked on every call; throws
// TempAreaException (text 36) when it is not an existing directory.
String baseTempDir(RunContext& context);

// A new, empty, uniquely named directory below the base directory, recorded
// in the context's removal lists. It is always one this call made: a name
// that exists as anything (a folder, a file, a link) is passed over. On
// Linux only the user may use it (0700). Throws TempAreaException when no
// name can be had, every one being taken included.
String newTempDir(RunContext& context);

// A new empty file with a unique name in the base directory, made as
// newTempDir makes its directory (0600 on Linux), recorded for removal.
// Throws TempAreaException when no name can be had.
String newTempFile(RunContext& context);

void registerTempFile(RunContext& context, const String& path);

// Take the first entry equal to path (letter case ignored) out of the file
// or directory list; what it names stays on disk.
void forgetTempFile(RunContext& context, const String& path);
void forgetTempDir(RunContext& context, const String& path);

// Path comparisons without regard to letter case (ASCII letters).
bool equalsIgnoringCase(const String& left, const String& right);
bool startsWithIgnoringCase(const String& text, const String& prefix);

}  // namespace tw

#endif  // TW_FILES_TEMP_AREA_H_
