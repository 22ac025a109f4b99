#include "files/file_operations.h"

#include <cmath>

#include "base/exceptions.h"
#include "base/paths.h"
#include "core/log.h"
#include "core/message_codes.h"
#include "core/message_text.h"

namespace tw {

namespace {

String allEntries(const String& directory) { return joinPath(directory, "*.*"); }

}  // namespace

String diskRootOf(const String& path) {
  if (path.length() > 3 && path.at(1) == ':' && path.at(2) == '\\') return path.substr(0, 3);
  if (sys::kPathSeparator == '/' && !path.empty() && path.at(0) == '/') return path;
  return String();
}

bool clustersSuffice(const sys::DiskSpace& space, int64_t bytes, int64_t files) {
  uint32_t clusterSize = space.bytesPerSector * space.sectorsPerCluster;
  if (clusterSize == 0) clusterSize = 1;  // a system that reports no geometry
  double clusters = std::trunc(static_cast<double>(bytes) / clusterSize);
  if (files == 1) {
    if (static_cast<uint64_t>(bytes) % clusterSize != 0) clusters += 1;
  } else if (files > 1) {
    clusters += files;
  }
  double needed = clusters * clusterSize;
  double available = static_cast<double>(space.freeClusters) * clusterSize;
  return available >= needed;
}

bool hasDiskSpace(const String& path, int64_t bytes, int64_t files) {
  sys::DiskSpace space;
  const sys::Result asked = sys::diskFreeSpace(diskRootOf(path), space);
  if (!asked.ok()) {
    throw LauncherException("GetDiskFreeSpace failed  ==>  " + systemErrorText(asked.code()));
  }
  return clustersSuffice(space, bytes, files);
}

bool fileExists(RunContext& context, const String& path) {
  const uint32_t error = sys::probeFile(path).code();
  switch (error) {
    case 0:
    case sys::kErrorSharingViolation:
      return true;
    case sys::kErrorFileNotFound:
    case sys::kErrorPathNotFound:
      return false;
    default:
      logMessage(context, systemErrorText(error), kLogPlain);
      return false;
  }
}

int32_t treeSize(const String& directory, int32_t& fileCount) {
  uint32_t total = 0;
  sys::DirectoryListing listing;
  sys::DirectoryEntry entry;
  if (!listing.open(allEntries(directory), entry).ok()) return 0;
  do {
    if (isDotEntry(entry.name)) continue;
    if (entry.attributes & sys::kAttributeDirectory) {
      total += static_cast<uint32_t>(treeSize(joinPath(directory, entry.name), fileCount));
    } else {
      total += entry.sizeLow;
      ++fileCount;
    }
  } while (listing.next(entry).ok());
  return static_cast<int32_t>(total);
}

void copyTree(const String& source, const String& destination) {
  int32_t fileCount = 0;
  int32_t bytes = treeSize(source, fileCount);
  if (!hasDiskSpace(destination, bytes, fileCount)) {
    throw LauncherException(messageForCode(kMessageDiskSpace));
  }
  sys::DirectoryListing listing;
  sys::DirectoryEntry entry;
  const bool listed = listing.open(allEntries(source), entry).ok();
  // The copy is best effort: what cannot be made is left out.
  (void)sys::createDirectory(destination);
  if (!listed) return;
  do {
    if (isDotEntry(entry.name)) continue;
    String from = joinPath(source, entry.name);
    String to = joinPath(destination, entry.name);
    if (entry.attributes & sys::kAttributeDirectory) {
      copyTree(from, to);
    } else {
      (void)sys::copyFile(from, to);
    }
  } while (listing.next(entry).ok());
}

}  // namespace tw
