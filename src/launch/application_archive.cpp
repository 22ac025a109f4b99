/*
 * Produces the application's archive in a new temporary directory, either by extracting it from
 * the payload or by copying a file from beside the launcher. Both forms keep the result in the
 * settings' applicationArchivePath and return it at once when it is already set, so whichever
 * succeeds first serves the rest of the run.
 */
#include "launch/application_archive.h"

#include <vector>

#include "base/exceptions.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "files/temp_area.h"
#include "payload/extraction.h"
#include "payload/file_layout.h"
#include "platform/system.h"

namespace tw {

namespace {

const uint32_t kCopyBlockSize = 64 * 1024;

// Copies all of source to destination and closes destination; the first
// failure to read, write or close.
sys::Result copyWhole(sys::File& source, sys::File& destination) {
  std::vector<char> block(kCopyBlockSize);
  uint64_t position = 0;
  for (;;) {
    uint32_t done = 0;
    const sys::Result copied = sys::copyFileBytes(source, position, destination, kCopyBlockSize,
                                                  block.data(), kCopyBlockSize, done);
    if (!copied.ok()) return copied;
    position += done;
    // A block that comes back short marks the end of the source: 150001 bytes take two full blocks
    // of 65536 and one of 18929. An exact multiple needs one more round that copies 0 bytes. The
    // result of close is returned because a lost write may only be reported there.
    if (done < kCopyBlockSize) return destination.close();
  }
}

// Cuts at the last separator of either kind, so lib/app.jar gives app.jar and the copy needs no
// subdirectory. A name without a separator is returned whole.
String lastNamePart(const String& name) {
  const uint32_t separator = name.findLastOf("/\\");
  return separator == String::npos ? name : name.substr(separator + 1);
}

}  // namespace

String applicationArchive(RunContext& context, const FileIndex* payload) {
  // A reference to the setting itself, so assigning to archive below also stores the path for
  // later calls.
  String& archive = context.settings.applicationArchivePath;
  if (!archive.empty()) return archive;
  // Made before the payload is looked at, so a call that finds no archive uses up a directory too.
  const String directory = newTempDir(context);
  if (!payload) return archive;
  for (int32_t i = 0; i < payload->entryCount(); ++i) {
    const FileIndexEntry* entry = payload->entryAt(i);
    if (entry && entry->type() == kApplicationArchive)
      archive = extractEntry(context, *entry, directory, TargetDirectory::kRunOwn);
  }
  return archive;
}

String applicationArchive(RunContext& context, const String& name) {
  String& archive = context.settings.applicationArchivePath;
  if (!archive.empty()) return archive;
  const String source = joinPath(context.settings.originalLauncherDirectory(), name);
  const String destination = joinPath(newTempDir(context), lastNamePart(name));
  sys::File input;
  if (!input.openForReading(source).ok()) {
    logMessage(context, "The application archive " + source + " cannot be opened.", kLogWarning);
    return archive;
  }
  // The directory is the run's own and new: the name cannot be taken.
  sys::File output;
  if (!output.createPrivately(destination).ok()) {
    logMessage(context, "The application archive cannot be copied to " + destination + ".",
               kLogWarning);
    return archive;
  }
  const sys::Result copied = copyWhole(input, output);
  if (!copied.ok()) {
    // The message gives the C library's number for the failure (28: the
    // disk is full), as it has always done.
    throw LauncherException(messageForCode(kMessageWriteFile) +
                            decimal(sys::standardErrorNumber(copied.code())) +
                            messageForCode(kMessageDiskSpace));
  }
  // Stored only once the copy is complete and closed; after a failure the setting stays empty and
  // no later call takes a partial file for the archive.
  archive = destination;
  return archive;
}

}  // namespace tw
