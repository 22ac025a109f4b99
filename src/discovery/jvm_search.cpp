/*
 * Looks for Java homes that a descriptor accepts, stopping at one match or collecting them all. An
 * attempt pairs a descriptor with a home and asks check_, where a non-null answer is a match. The
 * staged search of findJvm keeps its match in found_, which ends the loops and skips the later
 * stages. During a scan DiskScanner calls back into onExecutableFound, which checks the home at
 * once or queues it in unverified_ for scanDisks to check after the walk. Descriptors and verifier
 * must be set before a search begins.
 */
#include "discovery/jvm_search.h"

#include "base/paths.h"
#include "core/log.h"
#include "core/run_settings.h"
#include "core/status_display.h"
#include "discovery/drive_roots.h"
#include "discovery/hint_search.h"
#include "discovery/payload_verifier.h"
#include "files/temp_area.h"

namespace tw {

namespace {

constexpr char kVerifierClassName[] = "\"Verify\"";

// The home of a file that ends in exe (exactly) after a separator; empty
// when it does not.
String homeOf(const String& path, const String& exe) {
  // With path x/jre/bin/java (14 characters) and exe bin/java (8), start is 6, path[5] is the
  // separator and the home is x/jre. The length test comes first because the subtraction is
  // unsigned and path[start - 1] needs a character before the name.
  const uint32_t length = exe.length();
  if (length == 0 || path.length() <= length) return String();
  const uint32_t start = path.length() - length;
  if (path.compare(start, length, exe) != 0 || path[start - 1] != kPathSeparator) return String();
  return path.substr(0, start - 1);
}

}  // namespace

void JvmSearch::addDescriptor(TagFile& descriptor) {
  descriptors_.append(std::make_unique<JvmFile>(descriptor));
}

void JvmSearch::rememberVerifications() {
  if (!remembered_) remembered_ = std::make_unique<RememberedVerifications>(context_, machine_);
  verifier_.remembered = remembered_.get();
}

void JvmSearch::setVerifier(const String& classPath, const String& className) {
  verifier_.classPath = classPath;
  verifier_.className = className;
  // Without this, an archive set by earlier defaults would still fill in an empty class path.
  verifier_.archive = nullptr;
}

const VerifierSettings& JvmSearch::verifierSettings() {
  prepareVerifierDefaults();
  if (verifier_.classPath.empty() && verifier_.archive) {
    verifier_.classPath = verifier_.archive->classPath();
  }
  return verifier_;
}

const VerifierSettings& JvmSearch::verifierForChecks() {
  prepareVerifierDefaults();
  return verifier_;
}

void JvmSearch::prepareVerifierDefaults() {
  // One given value is enough to keep the defaults out. The class name set below also makes later
  // calls return here, so they keep the same PayloadVerifier.
  if (!verifier_.classPath.empty() || !verifier_.className.empty() || !payload_) return;
  const FileIndexEntry* last = lastVerifierArchive(*payload_);
  if (!last) return;
  payloadVerifier_ = std::make_unique<PayloadVerifier>(context_, *payload_, *last);
  verifier_.archive = payloadVerifier_.get();
  verifier_.className = kVerifierClassName;
}

void JvmSearch::findJvm(OwningList<MatchedJvm>& results) {
  found_.reset();
  prepareVerifierDefaults();
  tryBundledRuntime();
  const String& userHome = context_.settings.userJavaHome;
  if (!found_ && !userHome.empty()) {
    logMessage(context_, "Checking user specified Java home directory => " + userHome, kLogPlain);
    for (int32_t i = 0; i < descriptors_.count() && !found_; ++i) {
      found_ = check_->check(*descriptors_.get(i), userHome);
    }
  }
  // searchHints can return true and still have found a home, so found_ is tested again before the
  // disks are scanned.
  if (!found_ && searchHints() && !found_) {
    stopAtFirst_ = true;
    scanDisks(results);
  }
  // Matches from the queue were already appended by scanDisks, which leaves found_ null in that
  // case, so the two ways never both add one.
  if (found_) results.append(std::move(found_));
}

void JvmSearch::tryBundledRuntime() {
  const FileIndexEntry* entry = payload_ ? runtimeEntryOf(*payload_) : nullptr;
  if (!entry) return;
  if (!runtime_) runtime_ = std::make_unique<BundledRuntime>(context_, machine_, *entry);
  const String& home = runtime_->home();
  if (home.empty()) return;
  logMessage(context_, "Checking the bundled runtime => " + home, kLogPlain);
  for (int32_t i = 0; i < descriptors_.count() && !found_; ++i) {
    found_ = check_->check(*descriptors_.get(i), home);
  }
}

// The hint strategies, descriptor by descriptor, up to and including the
// first one that allows a disk scan. Returns whether that one does.
bool JvmSearch::searchHints() {
  logMessage(context_, "Initiating JVM search based on hints...", kLogPlain);
  bool scanAllowed = false;
  for (int32_t i = 0; i < descriptors_.count() && !found_ && !scanAllowed; ++i) {
    JvmFile& jvm = *descriptors_.get(i);
    // Read before the three strategies run: the descriptor that allows the scan still has its own
    // hints tried, while those after it are skipped.
    scanAllowed = jvm.descriptor().boolValue("SEARCH_ALL", false);
    StatusSaver status(context_);
    uiSetDetail(context_, kDetailSearching, jvm.descriptor().value("DESC", 0));
    found_ = searchPlatformHints(jvm, tools());
    if (!found_) found_ = searchPathHints(jvm, tools());
    if (!found_) found_ = searchPlatformPaths(jvm, tools());
  }
  return scanAllowed;
}

void JvmSearch::findAll(OwningList<MatchedJvm>& results) {
  found_.reset();
  prepareVerifierDefaults();
  stopAtFirst_ = false;
  scanDisks(results);
}

StringList JvmSearch::executableNames() const {
  StringList names;
  for (int32_t i = 0; i < descriptors_.count(); ++i) {
    const String exe = descriptors_.get(i)->descriptor().value("JVM_EXE", 0);
    bool known = false;
    for (int32_t n = 0; n < names.count() && !known; ++n) known = names.at(n) == exe;
    if (!known) names.append(exe);
  }
  return names;
}

void JvmSearch::scanDisks(OwningList<MatchedJvm>& results) {
  unverified_.clear();
  const StringList names = executableNames();
  StatusSaver status(context_);
  uiSetDetail(context_, kDetailScanning, String());
  logMessage(context_, "Beginning exhaustive search", kLogPlain);
  StringList roots;
  fixedDriveRoots(machine_, roots);
  DiskScanner scanner(context_, names, baseTempDir(context_), *this);
  for (int32_t i = 0; i < roots.count(); ++i) {
    if (scanner.walk(String(roots.at(i)).append(kPathSeparator))) break;
  }
  // A match made during the walk stays in found_ for findJvm to append, and the queued homes are
  // not checked.
  if (found_) return;
  logMessage(context_, "Processing unverified matches.\n", kLogPlain);
  for (UnverifiedMatches& matches : unverified_) {
    for (int32_t h = 0; h < matches.homes.count(); ++h) {
      std::unique_ptr<MatchedJvm> matched =
          check_->check(*matches.jvm, matches.homes.at(h), CandidateOrigin::kFoundOnDisk);
      if (!matched) continue;
      results.append(std::move(matched));
      if (stopAtFirst_) return;
    }
  }
}

bool JvmSearch::onExecutableFound(const String& path) {
  if (found_) return false;
  for (int32_t i = 0; i < descriptors_.count() && !found_; ++i) {
    JvmFile& jvm = *descriptors_.get(i);
    const String home = homeOf(path, jvm.descriptor().value("JVM_EXE", 0));
    if (home.empty()) continue;
    // Only the first descriptor can end the walk. A home it rejects here is not queued for it, so
    // it is not verified again after the walk, but later descriptors can still queue it.
    if (i == 0 && stopAtFirst_) {
      found_ = check_->check(jvm, home, CandidateOrigin::kFoundOnDisk);
    } else {
      recordUnverified(jvm, home);
    }
  }
  return found_ != nullptr;
}

void JvmSearch::recordUnverified(JvmFile& jvm, const String& home) {
  for (UnverifiedMatches& matches : unverified_) {
    // Entries are matched by address, so two descriptors with the same JVM_EXE keep separate
    // queues and the home is checked for each.
    if (matches.jvm != &jvm) continue;
    for (int32_t h = 0; h < matches.homes.count(); ++h) {
      if (matches.homes.at(h) == home) return;
    }
    matches.homes.append(home);
    return;
  }
  unverified_.push_back(UnverifiedMatches{&jvm, StringList()});
  unverified_.back().homes.append(home);
}

}  // namespace tw
