/*
 * Filters a directory walk: folders to leave out are refused before they are listed, and files are
 * matched by the end of their path and passed to the listener. The constructor gathers the
 * temporary folders once, so a later change of the environment has no effect on a scanner. The
 * names and the listener are held by reference and must outlive it.
 */
#include "discovery/disk_scanner.h"

#include "base/paths.h"
#include "core/interruption.h"
#include "files/temp_area.h"
#include "platform/system.h"

namespace tw {

namespace {
constexpr char kRecycleFolder[] = "RECYCLE";
constexpr char kWindowsTempFolder[] = "Temp";
}  // namespace

DiskScanner::DiskScanner(RunContext& context, const StringList& names, const String& baseTempDir,
                         ExecutableListener& listener)
    : DirectoryWalker(context), names_(names), listener_(listener) {
  tempDirs_.append(withTrailingSeparator(baseTempDir));
  String systemTemp;
  if (sys::tempPath(systemTemp).ok()) tempDirs_.append(withTrailingSeparator(systemTemp));
  const String windows = sys::windowsDirectory();
  if (!windows.empty())
    tempDirs_.append(withTrailingSeparator(joinPath(windows, kWindowsTempFolder)));
}

bool DiskScanner::walk(const String& root) {
  // Set before the walk starts, because skipDirectory measures each directory against it.
  root_ = root;
  return DirectoryWalker::walk(root);
}

bool DiskScanner::endsWithName(const String& path, const String& name) const {
  const uint32_t pathLength = path.length();
  const uint32_t nameLength = name.length();
  if (nameLength == 0 || pathLength < nameLength) return false;
  const uint32_t start = pathLength - nameLength;
  // For C:\jdk\myjava.exe and java.exe, start is 9 and the character before it is y, so the path
  // does not match.
  if (start > 0 && path[start - 1] != kPathSeparator) return false;
  for (uint32_t i = 0; i < nameLength; ++i) {
    char a = path[start + i];
    char b = name[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool DiskScanner::visitFile(const String& path) {
  for (int32_t i = 0; i < names_.count(); ++i) {
    // The first true from the listener ends the loop, and the names after it are not tried.
    if (endsWithName(path, names_.at(i)) && listener_.onExecutableFound(path)) return true;
  }
  return false;
}

bool DiskScanner::skipDirectory(const String& directory) {
  // A scan of whole disks can take long: each directory is a point where
  // an interrupted run stops.
  throwIfInterrupted();
  for (int32_t i = 0; i < tempDirs_.count(); ++i) {
    if (equalsIgnoringCase(directory, tempDirs_.at(i))) return true;
  }
  if (startsWithIgnoringCase(directory, root_) && directory.length() > root_.length() &&
      startsWithIgnoringCase(directory.substr(root_.length()), kRecycleFolder)) {
    return true;
  }
  return sys::excludedFromDiskScan(directory);
}

}  // namespace tw
