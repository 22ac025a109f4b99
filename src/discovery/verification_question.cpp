/*
 * Builds the question under which a verifier's answer is stored and looked up again. A class path
 * is first turned into a hash of the archive's bytes, read block by block; from there both ways of
 * asking meet in verificationQuestionForHash, which adds the resolved executable, its identity and
 * the way the verifier is run. The question is filled in only after the last check has passed, so
 * a false return leaves it as it was.
 */
#include "discovery/verification_question.h"

#include "base/numbers.h"
#include "base/paths.h"
#include "core/token_expander.h"
#include "jvm/jvm_file.h"
#include "platform/system.h"

namespace tw {

namespace {

// Environment variables through which the JVM itself takes options that
// may change the properties it reports.
constexpr const char* kJavaOptionVariables[] = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS",
                                                "JDK_JAVA_OPTIONS"};

// On Windows, C:\jre and \\host\share pass, while \jre and C:jre do not, because they depend on
// the current drive or folder.
bool isAbsolute(const String& path) {
  if (kPathSeparator == '\\') {
    return (path.length() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           (path.length() >= 2 && path[0] == '\\' && path[1] == '\\');
  }
  return !path.empty() && path[0] == '/';
}

// A lone quote is returned unchanged, and a pair with nothing between becomes empty, which
// isAbsolute then rejects.
String unquoted(const String& text) {
  if (text.length() >= 2 && text[0] == '"' && text[text.length() - 1] == '"') {
    return text.substr(1, text.length() - 2);
  }
  return text;
}

// Gives sixteen digits with leading zeros: 255 becomes 00000000000000ff.
String hex(uint64_t value) {
  static const char kDigits[] = "0123456789abcdef";
  String text;
  for (int shift = 60; shift >= 0; shift -= 4) text.append(kDigits[(value >> shift) & 0xF]);
  return text;
}

String identityText(const sys::FileIdentity& identity) {
  return "size " + hex(identity.size) + " modified " + hex(identity.modified) + " changed " +
         hex(identity.changed) + " volume " + hex(identity.volume) + " index " +
         hex(identity.index);
}

// Folds bytes into an FNV-1a hash.
void hashBytes(uint64_t& value, const char* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // Without the cast, a byte above 127 could be sign-extended where char is signed, and the hash
    // would differ between platforms.
    value = (value ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3u;
  }
}

constexpr uint64_t kHashStart = 0xcbf29ce484222325u;

}  // namespace

// The hash of the length bytes at offset of an open file; false when the
// file ends before them or cannot be read.
bool rangeHash(sys::File& file, uint64_t offset, uint64_t length, String& hash) {
  uint64_t value = kHashStart;
  char buffer[8192];
  for (uint64_t position = offset; position < offset + length;) {
    const uint64_t left = offset + length - position;
    const uint32_t wanted = left < sizeof buffer ? static_cast<uint32_t>(left) : sizeof buffer;
    uint32_t done = 0;
    // A read may return less than wanted, so the position moves on by what was read. Zero bytes
    // mean the end of the file; going on would loop forever.
    if (!file.readAt(position, buffer, wanted, done).ok() || done == 0) return false;
    hashBytes(value, buffer, done);
    position += done;
  }
  hash = hex(value) + " " + hex(length);
  return true;
}

bool fileContentHash(const String& path, String& hash) {
  sys::File file;
  uint64_t size = 0;
  return file.openForReading(path).ok() && file.size(size).ok() && rangeHash(file, 0, size, hash);
}

bool fileRangeHash(const String& path, uint64_t offset, uint64_t length, String& hash) {
  sys::File file;
  return file.openForReading(path).ok() && rangeHash(file, offset, length, hash);
}

bool verificationQuestion(Machine& machine, const TagFile& descriptor, const String& home,
                          const String& classPath, const String& className,
                          const ExpectedProperties& expected, RememberedVerification& question) {
  // The search hands paths of the machine over wrapped for the command's
  // expansion (token_expander.h); the file is that path.
  const String archive = unquoted(revealPaths(classPath));
  String archiveHash;
  // VERIFY_CACHE is tested first so that a descriptor that turns the memory off does not cost a
  // read of the archive.
  return descriptor.boolValue("VERIFY_CACHE", true) && isAbsolute(archive) &&
         fileContentHash(archive, archiveHash) &&
         verificationQuestionForHash(machine, descriptor, home, archiveHash, className, expected,
                                     question);
}

bool verificationQuestionForHash(Machine& machine, const TagFile& descriptor, const String& home,
                                 const String& archiveHash, const String& className,
                                 const ExpectedProperties& expected,
                                 RememberedVerification& question) {
  // Tested here too, for callers that come with a hash and skip verificationQuestion.
  if (!descriptor.boolValue("VERIFY_CACHE", true)) return false;
  const String written = withTrailingSeparator(revealPaths(home)) + descriptor.value("JVM_EXE", 0);
  if (!isAbsolute(written)) return false;

  String executable;
  sys::FileIdentity identity;
  // With links resolved, two homes that lead to one executable share an answer.
  if (!machine.resolveLinks(written, executable).ok() ||
      !machine.fileIdentity(executable, identity).ok()) {
    return false;
  }
  String verifier = archiveHash;
  verifier.append(" class ").append(className);
  verifier.append(" args ").append(descriptor.value("REQ_JAVA_ARGS", 0));
  // A variable that is not set adds nothing, so setting one later changes the text and with it the
  // question.
  for (const char* name : kJavaOptionVariables) {
    String value;
    if (machine.environmentVariable(name, value)) {
      verifier.append(' ').append(name).append('=').append(value);
    }
  }

  question.executable = executable;
  question.identity = identityText(identity);
  question.verifier = verifier;
  question.names.clear();
  question.values.clear();
  // Only names go in. The expected values are left to the caller's comparison, so descriptors that
  // differ just in them share one answer.
  for (const ExpectedProperty& property : expected) question.names.push_back(property.name);
  return true;
}

}  // namespace tw
