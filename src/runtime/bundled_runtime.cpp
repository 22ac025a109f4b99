/*
 * Finds the runtime entry in a payload, unpacks its zip archive into a cache folder named by the
 * entry's hash, and clears out runtimes that have gone unused. BundledRuntime::home runs prepare
 * once; prepare takes the shared lock, then asks runtimeFolderIsWhole whether the cached copy will
 * do. If not, unpackInto fills a fresh folder and a rename puts it in place. The record that
 * unpackInto writes is read back by runtimeFolderIsWhole, and the time that recordUse writes by
 * removeUnusedRuntimes, so writer and reader must agree on each format.
 */
#include "runtime/bundled_runtime.h"

#include "base/exceptions.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "cache/cache_folder.h"
#include "core/log.h"
#include "core/message_text.h"
#include "core/status_display.h"
#include "files/file_operations.h"
#include "files/removal.h"
#include "payload/file_layout.h"
#include "runtime/member_names.h"
#include "runtime/zip_archive.h"

namespace tw {

namespace {

constexpr char kEntryPrefix[] = "runtime-";
constexpr char kEntrySuffix[] = ".zip";
constexpr uint32_t kHashLength = 64;
// runtimeFolderIsWhole demands exactly this first line, so changing it makes the folders already
// in a cache count as damaged and be unpacked again.
constexpr char kRecordHeader[] = "tarrowind runtime 1";
// Begins the names of folders being filled or taken away. As R is no hex digit,
// removeUnusedRuntimes passes over them.
constexpr char kFreshPrefix[] = "RT";
// One progress step stands for this many unpacked bytes, as in extraction.
constexpr uint32_t kStepBytes = 61439;
constexpr uint64_t kSecondsPerDay = 86400;
#ifdef _WIN32
// unpackInto refuses an archive without kOwnJava; finding kOtherJava instead only changes the
// message, which then names the other platform.
constexpr char kOwnJava[] = "bin/java.exe";
constexpr char kOtherJava[] = "bin/java";
constexpr char kOtherPlatform[] = "Linux";
#else
constexpr char kOwnJava[] = "bin/java";
constexpr char kOtherJava[] = "bin/java.exe";
constexpr char kOtherPlatform[] = "Windows";
#endif

// An empty text passes, so the callers check the length themselves.
bool isLowerHex(const String& text) {
  for (uint32_t i = 0; i < text.length(); ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The 64 hex digits of the entry's name, or empty when it is not named so.
String hashOf(const String& name) {
  // sizeof counts the closing zero, hence the - 1: 8 characters of prefix, 64 digits and 4 of
  // suffix make a name of 76. The length is compared first, which keeps the later positions in
  // range.
  const uint32_t prefix = sizeof(kEntryPrefix) - 1;
  const uint32_t suffix = sizeof(kEntrySuffix) - 1;
  if (name.length() != prefix + kHashLength + suffix ||
      name.compare(0, prefix, kEntryPrefix) != 0 ||
      name.compare(prefix + kHashLength, suffix, kEntrySuffix) != 0) {
    return String();
  }
  const String hash = name.substr(prefix, kHashLength);
  // Upper-case digits are refused because the hash becomes the folder's name, and
  // removeUnusedRuntimes recognizes only lower-case ones.
  return isLowerHex(hash) ? hash : String();
}

void warn(RunContext& context, const String& text) {
  logMessage(context, "Not using the bundled runtime: " + text, kLogWarning);
}

// Removes a folder tree that the run made, and says so when it cannot.
void removeTree(RunContext& context, const String& folder) {
  deletePath(context, folder);
  if (sys::isDirectory(folder)) {
    logMessage(context, "Could not remove the folder " + folder, kLogWarning);
  }
}

// A file that cannot be opened gives the same empty text as an empty file, and a failed read gives
// what came before it; the callers' parsing has to refuse such texts. Reading stops once the text
// has passed 16 MiB.
String readSmallFile(const String& path) {
  sys::File file;
  if (!file.openForReading(path).ok()) return String();
  String text;
  char buffer[4096];
  uint32_t done = 0;
  while (file.read(buffer, sizeof buffer, done).ok() && done > 0) {
    text.append(String(buffer, done));
    if (text.length() > (1u << 24)) break;
  }
  return text;
}

bool parseUnsigned(const String& text, uint64_t& value) {
  // The largest number of 19 digits, 9999999999999999999, still fits in 64 bits, so the loop
  // cannot overflow.
  if (text.empty() || text.length() > 19) return false;
  value = 0;
  for (uint32_t i = 0; i < text.length(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  return true;
}

String unsignedText(uint64_t value) {
  String digits;
  // The body runs once even for 0, which gives "0" rather than an empty text. Digits are put in
  // front: 305 grows as 5, 05, 305.
  do {
    digits = String(1, static_cast<char>('0' + value % 10)) + digits;
    value /= 10;
  } while (value > 0);
  return digits;
}

// The time of the last use that folder records, without its line end.
String usedRecordText(const String& folder) {
  String text = readSmallFile(joinPath(folder, kRuntimeUsedName));
  if (!text.empty() && text[text.length() - 1] == '\n') text = text.substr(0, text.length() - 1);
  return text;
}

// Writes text as the file at path, whole or not at all.
sys::Result writeSmallFile(const String& path, const String& text) {
  sys::File file;
  sys::Result result = file.replace(path);
  if (result.ok()) result = file.write(text);
  if (result.ok()) return file.close();
  file.discard();
  return result;
}

// A fresh, empty name in folder for a folder that is moved there.
bool freshName(const String& folder, String& name) {
  // Making the folder finds a name that is free; it is removed again because sys::moveDirectory
  // refuses a destination that exists.
  if (!sys::makeTempDirectory(folder, kFreshPrefix, name).ok()) return false;
  return sys::removeDirectory(name).ok();
}

}  // namespace

const FileIndexEntry* runtimeEntryOf(const FileIndex& payload) {
  for (int32_t i = 0; i < payload.entryCount(); ++i) {
    const FileIndexEntry* entry = payload.entryAt(i);
    if (entry && entry->type() == kRuntimeArchive) return entry;
  }
  return nullptr;
}

// Reads the header line and then one line per file, such as "300 bin/java", and compares each size
// with the file on the disk. Contents are not compared. A missing record fails at the header, and
// a last line without its line end fails too.
bool runtimeFolderIsWhole(const String& folder) {
  const String record = readSmallFile(joinPath(folder, kRuntimeRecordName));
  uint32_t at = record.find('\n');
  if (at == String::npos || record.substr(0, at) != kRecordHeader) return false;
  ++at;
  while (at < record.length()) {
    const uint32_t end = record.find('\n', at);
    if (end == String::npos) return false;
    // Only the first blank of the line separates, so a name may hold blanks itself. A blank found
    // beyond end belongs to a later line.
    const uint32_t blank = record.find(' ', at);
    if (blank == String::npos || blank > end) return false;
    uint64_t size = 0;
    if (!parseUnsigned(record.substr(at, blank - at), size)) return false;
    const String name = record.substr(blank + 1, end - blank - 1);
    if (unsafeMemberNameReason(name) != nullptr) return false;
    sys::FileIdentity identity;
    if (!sys::fileIdentity(joinPath(folder, memberPath(name)), identity).ok() ||
        identity.size != size) {
      return false;
    }
    at = end + 1;
  }
  return true;
}

const String& BundledRuntime::home() {
  if (!prepared_) {
    // Set before the work, so a failed attempt is not repeated: later calls return the empty path.
    prepared_ = true;
    home_ = prepare();
  }
  return home_;
}

String BundledRuntime::prepare() {
  const String hash = hashOf(entry_.name());
  if (hash.empty()) {
    warn(context_, "the entry " + entry_.name() + " is not named by its SHA-256");
    return String();
  }
  String cache;
  if (!openCacheFolder(context_, machine_, cache)) {
    warn(context_, "there is no cache folder to unpack it into");
    return String();
  }
  const String runtimes = joinPath(cache, "runtimes");
  const sys::Result made = sys::createPrivateDirectory(runtimes);
  // A folder left by an earlier run is the usual case and no failure, but a plain file of that
  // name is.
  if (!made.ok() && !(made.is(sys::kErrorAlreadyExists) && sys::isDirectory(runtimes))) {
    warn(context_, "the cache folder " + runtimes + " cannot be made: " +
                       withoutTrailingSeparators(systemErrorText(made.code())));
    return String();
  }
  // Asked of an existing folder too, since createPrivateDirectory did not make that one.
  if (!isPrivatePlace(context_, runtimes)) {
    warn(context_, "the cache folder " + runtimes + " is not private");
    return String();
  }
  const String target = joinPath(runtimes, hash);
  // Held for the whole run, as the JVM runs from the folder. A folder
  // being removed this moment is unpacked anew below.
  (void)lock_.holdShared(target + ".lock");
  // Looked at only after asking for the lock: a removal needs the lock alone, so while this run
  // holds it, a folder found whole stays.
  if (runtimeFolderIsWhole(target)) {
    logMessage(context_, "Found the bundled runtime in the cache at " + target, kLogPlain);
    recordUse(target);
    return target;
  }
  if (sys::isDirectory(target)) {
    logMessage(context_,
               "The bundled runtime in the cache at " + target + " is damaged; unpacking it again",
               kLogWarning);
  }

  String fresh;
  // Made inside runtimes, next to target, so that putting it in place is a rename between
  // neighbours and needs no copying.
  const sys::Result freshMade = sys::makeTempDirectory(runtimes, kFreshPrefix, fresh);
  if (!freshMade.ok()) {
    warn(context_, "the cache folder " + runtimes + " cannot be written: " +
                       withoutTrailingSeparators(systemErrorText(freshMade.code())));
    return String();
  }
  logMessage(context_, "Unpacking the bundled runtime into " + fresh, kLogPlain);
  bool diskFull = false;
  String failure;
  if (!unpackInto(fresh, diskFull, failure)) {
    removeTree(context_, fresh);
    if (diskFull) {
      warn(context_, "the disk is full: " + failure + "; nothing of it was kept");
    } else {
      warn(context_, failure);
    }
    return String();
  }
  // Written before the rename, because a folder without a time counts as never used and would be
  // due for removal as soon as it had its final name.
  recordUse(fresh);
  // The move does not replace an existing folder. kErrorAlreadyExists therefore means that target
  // is either damaged, which is handled next, or was put there by another launcher.
  sys::Result moved = sys::moveDirectory(fresh, target);
  if (!moved.ok() && moved.is(sys::kErrorAlreadyExists) && !runtimeFolderIsWhole(target)) {
    // A damaged folder is moved aside whole before it goes, so that no
    // run ever sees it half removed.
    String aside;
    if (freshName(runtimes, aside) && sys::moveDirectory(target, aside).ok()) {
      removeTree(context_, aside);
    }
    // Tried even if the damaged folder could not be moved aside. Another launcher may also have
    // filled the gap meanwhile, so target is judged once more below.
    moved = sys::moveDirectory(fresh, target);
  }
  if (!moved.ok()) {
    removeTree(context_, fresh);
    if (moved.is(sys::kErrorAlreadyExists) && runtimeFolderIsWhole(target)) {
      logMessage(context_, "Another launcher unpacked the bundled runtime first; using " + target,
                 kLogPlain);
    } else {
      warn(context_, "the folder " + fresh + " cannot be renamed to " + target + ": " +
                         withoutTrailingSeparators(systemErrorText(moved.code())));
      return String();
    }
  }
  removeUnusedRuntimes(context_, runtimes, hash, sys::currentTimeSeconds());
  return target;
}

// First compares the archive's own list with the index entry, then writes the members and counts
// again, and writes the record at the end. On false, failure holds the reason and diskFull tells
// whether space ran out; the caller removes folder with whatever is in it.
bool BundledRuntime::unpackInto(const String& folder, bool& diskFull, String& failure) {
  sys::File source;
  if (!source.openForReading(context_.settings.launcherFile()).ok()) {
    failure = "the launcher file cannot be opened";
    return false;
  }
  ZipArchive archive;
  if (!archive.open(source, entry_.offset(), entry_.length(), failure)) return false;
  if (!archive.find(kOwnJava)) {
    failure = archive.find(kOtherJava) ? String("it is a runtime for ") + kOtherPlatform
                                       : String("it holds no ") + kOwnJava;
    return false;
  }
  // Checked against the index before anything is written, so that a
  // crafted archive cannot fill the disk.
  uint64_t declaredSize = 0;
  uint32_t declaredFiles = 0;
  for (const ZipMember& member : archive.members()) {
    if (member.isFolder) continue;
    if (member.name == kRuntimeRecordName || member.name == kRuntimeUsedName) {
      failure = "the member \"" + member.name + "\" has a name the launcher keeps for itself";
      return false;
    }
    ++declaredFiles;
    declaredSize += member.size;
  }
  if (!entry_.compressed()) {
    failure = "the entry does not declare its file count and size";
    return false;
  }
  // Only too many files or bytes are refused here and just below; too few are noticed by the
  // comparison after the loop.
  if (declaredFiles > entry_.decompressedFileCount()) {
    failure = "the archive holds more files (" + decimal(declaredFiles) +
              ") than the index declares (" + decimal(entry_.decompressedFileCount()) + ")";
    return false;
  }
  if (declaredSize > entry_.decompressedSize()) {
    failure = "the archive holds more bytes (" + unsignedText(declaredSize) +
              ") than the index declares (" + decimal(entry_.decompressedSize()) + ")";
    return false;
  }
  try {
    if (!hasDiskSpace(folder, static_cast<int64_t>(entry_.decompressedSize()),
                      static_cast<int64_t>(entry_.decompressedFileCount()))) {
      diskFull = true;
      failure = "the runtime needs " + decimal(entry_.decompressedSize()) + " bytes in " + folder;
      return false;
    }
  } catch (const LauncherException&) {
    // A system that cannot tell its free space: the writes will tell.
  }

  // Collected in memory while the files are written, one line for each, and stored only after the
  // totals have matched. Folders get no line, so a lost empty folder goes unnoticed.
  String record = String(kRecordHeader) + "\n";
  uint64_t written = 0;
  uint32_t files = 0;
  uint32_t pending = 0;
  // Turns byte counts into whole progress steps and carries the rest over: with 61000 pending,
  // 1000 more make 62000, which is one step and 561 left.
  const auto produced = [&](uint32_t count) {
    pending += count;
    if (pending >= kStepBytes) {
      uiStep(context_, static_cast<int32_t>(pending / kStepBytes));
      pending %= kStepBytes;
    }
  };
  for (const ZipMember& member : archive.members()) {
    // The name of a folder member ends in a slash, which is taken off first: "lib/" becomes "lib".
    const String path = joinPath(folder, memberPath(withoutTrailingSeparators(member.name)));
    if (member.isFolder) {
      const sys::Result made = sys::createDirectory(path);
      if (!made.ok()) {
        diskFull = made.is(sys::kErrorDiskFull);
        failure = "the folder " + path +
                  " cannot be made: " + withoutTrailingSeparators(systemErrorText(made.code()));
        return false;
      }
      continue;
    }
    if (++files > entry_.decompressedFileCount()) {
      failure = "more files come out than the index declares";
      return false;
    }
    sys::File target;
    sys::Result result = target.createPrivately(path);
    if (result.ok()) {
      if (!archive.extract(member, target, produced, failure, result)) {
        target.discard();
        diskFull = result.is(sys::kErrorDiskFull);
        // The text of a system error is added only if there is one; otherwise the reason that
        // extract gave stands alone.
        if (!result.ok())
          failure += ": " + withoutTrailingSeparators(systemErrorText(result.code()));
        return false;
      }
      result = target.close();
    }
    // Done after the close, and by path, so a failure here is reported like a failed write.
    if (result.ok() && member.executable) result = sys::markExecutable(path);
    if (!result.ok()) {
      diskFull = result.is(sys::kErrorDiskFull);
      failure = "the file " + path +
                " cannot be written: " + withoutTrailingSeparators(systemErrorText(result.code()));
      return false;
    }
    written += member.size;
    if (written > entry_.decompressedSize()) {
      failure = "more bytes come out than the index declares";
      return false;
    }
    record.append(unsignedText(member.size) + " " + member.name + "\n");
  }
  if (files != entry_.decompressedFileCount() || written != entry_.decompressedSize()) {
    failure = "the archive holds " + decimal(files) + " files of " + unsignedText(written) +
              " bytes, the index declares " + decimal(entry_.decompressedFileCount()) + " of " +
              decimal(entry_.decompressedSize());
    return false;
  }
  const String recordPath = joinPath(folder, kRuntimeRecordName);
  sys::File recordFile;
  sys::Result result = recordFile.createPrivately(recordPath);
  if (result.ok()) result = recordFile.write(record);
  if (result.ok()) {
    result = recordFile.close();
  } else {
    recordFile.discard();
  }
  if (!result.ok()) {
    diskFull = result.is(sys::kErrorDiskFull);
    failure = "the record " + recordPath +
              " cannot be written: " + withoutTrailingSeparators(systemErrorText(result.code()));
    return false;
  }
  return true;
}

bool runtimeUseIsRecent(const String& folder, uint64_t now) {
  uint64_t used = 0;
  if (!parseUnsigned(usedRecordText(folder), used)) return false;
  // A record from the future (a clock set back) is written anew.
  return used <= now && now - used < kRecentUseSeconds;
}

void BundledRuntime::recordUse(const String& folder) {
  // Only a day's precision matters, so a record written within the hour
  // stays; a failure costs nothing but an early removal that the lock
  // still prevents while a run uses it.
  const uint64_t now = sys::currentTimeSeconds();
  if (runtimeUseIsRecent(folder, now)) return;
  (void)writeSmallFile(joinPath(folder, kRuntimeUsedName), unsignedText(now) + "\n");
}

void removeUnusedRuntimes(RunContext& context, const String& runtimes, const String& keep,
                          uint64_t now) {
  // Gathered first and removed after the listing is closed, so that the folder does not change
  // while it is being listed.
  StringList old;
  sys::DirectoryListing listing;
  sys::DirectoryEntry entry;
  for (sys::Result listed = listing.open(joinPath(runtimes, "*"), entry); listed.ok();
       listed = listing.next(entry)) {
    // Only folders named by 64 lower-case hex digits qualify, which leaves out lock files, fresh
    // folders and the dot entries.
    if ((entry.attributes & sys::kAttributeDirectory) == 0 || entry.name.length() != kHashLength ||
        !isLowerHex(entry.name) || entry.name == keep) {
      continue;
    }
    const String folder = joinPath(runtimes, entry.name);
    uint64_t used = 0;
    (void)parseUnsigned(usedRecordText(folder), used);
    // Adding to used instead of subtracting from now keeps a time in the future from wrapping into
    // a huge age. At day 200, a use on day 109 is due (199 < 200), while one on day 110 stays,
    // being exactly 90 days old.
    if (used + kUnusedDaysBeforeRemoval * kSecondsPerDay < now) old.append(folder);
  }
  listing.close();
  for (int32_t i = 0; i < old.count(); ++i) {
    const String folder = old.at(i);
    const String lockPath = folder + ".lock";
    sys::FileLock lock;
    // Fails while a run holds the lock shared. Any other failure keeps the folder as well.
    if (!lock.holdAlone(lockPath).ok()) {
      logMessage(context, "Keeping the unused runtime " + folder + ": a launcher uses it",
                 kLogPlain);
      continue;
    }
    logMessage(context,
               "Removing the runtime " + folder + ", unused for " +
                   decimal(static_cast<int64_t>(kUnusedDaysBeforeRemoval)) + " days",
               kLogPlain);
    String aside;
    // Moved away under the lock, so a launcher looking for the hash finds no folder rather than
    // half of one. If the move fails, the folder stays where it is.
    if (freshName(runtimes, aside) && sys::moveDirectory(folder, aside).ok()) {
      removeTree(context, aside);
    }
    lock.release();
    (void)sys::deleteFile(lockPath);
  }
}

}  // namespace tw
