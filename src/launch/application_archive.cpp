#include "launch/application_archive.h"

#include <cerrno>
#include <cstdio>

#include "base/exceptions.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "files/temp_area.h"
#include "payload/file_layout.h"

namespace tw {

namespace {

const size_t kCopyBlockSize = 4096;

// Copies source to destination; returns the error number of the last
// block that was not written completely, or 0.
int copyFile(std::FILE* source, std::FILE* destination) {
  char block[kCopyBlockSize];
  int error = 0;
  size_t count;
  while ((count = std::fread(block, 1, sizeof block, source)) > 0) {
    errno = 0;
    if (std::fwrite(block, 1, count, destination) < count) error = errno ? errno : EIO;
  }
  if (std::fflush(destination) != 0) error = errno ? errno : EIO;
  return error;
}

String lastNamePart(const String& name) {
  const uint32_t separator = name.findLastOf("/\\");
  return separator == String::npos ? name : name.substr(separator + 1);
}

}  // namespace

String applicationArchive(RunContext& context, const FileIndex* payload) {
  String& archive = context.settings.applicationArchivePath;
  if (!archive.empty()) return archive;
  const String directory = newTempDir(context);
  if (!payload) return archive;
  for (int32_t i = 0; i < payload->entryCount(); ++i) {
    const FileIndexEntry* entry = payload->entryAt(i);
    if (entry && entry->type() == kApplicationArchive)
      archive = entry->extractTo(context, directory);
  }
  return archive;
}

String applicationArchive(RunContext& context, const String& name) {
  String& archive = context.settings.applicationArchivePath;
  if (!archive.empty()) return archive;
  const String source = joinPath(context.settings.originalLauncherDirectory(), name);
  const String destination = joinPath(newTempDir(context), lastNamePart(name));
  std::FILE* input = std::fopen(source.cStr(), "rb");
  if (!input) {
    logMessage(context, "The application archive " + source + " cannot be opened.", kLogWarning);
    return archive;
  }
  std::FILE* output = std::fopen(destination.cStr(), "wb");
  if (!output) {
    std::fclose(input);
    logMessage(context, "The application archive cannot be copied to " + destination + ".",
               kLogWarning);
    return archive;
  }
  int error = copyFile(input, output);
  std::fclose(input);
  if (std::fclose(output) != 0 && error == 0) error = errno ? errno : EIO;
  if (error != 0) {
    throw LauncherException(messageForCode(kMessageWriteFile) + decimal(error) +
                            messageForCode(kMessageDiskSpace));
  }
  archive = destination;
  return archive;
}

}  // namespace tw
