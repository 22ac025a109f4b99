/*
 * Turns the options of one command line, and optionally a manifest, into a launcher file or into
 * tag files for a later build. Control runs through runApp: the arguments become an AppRequest,
 * the manifest is folded in under them, and payloadOf checks the merged settings and picks the
 * stub. The resulting payload is written out as files, either into the emit folder, where they
 * stay, or into a StagingFolder that lives until the launcher has been written. The table
 * kSettings ties both sources together, because options and tags end up under the same tag key.
 * The code relies on usageError and inputError not returning.
 */
#include "app_command.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_payload.h"
#include "base/exceptions.h"
#include "base/paths.h"
#include "check_command.h"
#include "command_line.h"
#include "image/byte_io.h"
#include "jar_file.h"
#include "payload/file_layout.h"
#include "payload/payload_writer.h"
#include "platform/system.h"
#include "runtime_archive.h"
#include "stub_resources.h"
#include "tags/tag_file.h"

namespace twpack {

// Plain text that nothing derives from kSettings or from the defaults in payloadOf, so a new
// option, tag or default has to be written here as well.
const char kAppHelp[] =
    "usage: twpack app -o OUTPUT --jar APP.jar [OPTIONS] [RESOURCE OPTIONS]\n"
    "       twpack app --emit DIRECTORY --jar APP.jar [OPTIONS]\n"
    "\n"
    "Writes a launcher file that finds a JVM and runs the jar: the instructions,\n"
    "the launch script and the JVM descriptors are made from the options and\n"
    "packed with the verifier and the jars. With --emit the tag files and a\n"
    "manifest for twpack build -m are written into DIRECTORY instead.\n"
    "\n"
    "  -o, --output OUTPUT     the launcher file to write\n"
    "  --jar APP.jar           the application's jar (required)\n"
    "  --lib JAR               a class path archive; repeatable, in order\n"
    "  --main-class NAME       the class to start (default: the jar's Main-Class)\n"
    "  --min-java N            the oldest Java release accepted (default 8)\n"
    "  --max-java N            the newest Java release accepted (any update of it)\n"
    "  --java-option OPT       one JVM argument as written; repeatable\n"
    "  --property NAME=VALUE   a system property with exactly that value; repeatable\n"
    "  --jvm FAMILY            a descriptor of the built-in library; repeatable\n"
    "                          (default: every family of the stub's platform)\n"
    "  --bundled-jre DIR       a Java runtime in DIR beside the launcher, tried first\n"
    "  --runtime DIR           packs the Java runtime folder DIR (a jlink image) into\n"
    "                          the launcher file, unpacked once per user and tried\n"
    "                          before any other JVM\n"
    "  --working-dir launcher|current\n"
    "                          where the application runs (default current)\n"
    "  --no-jvm-message TEXT   what the user reads when no JVM is found\n"
    "  --download-url URL      where the user gets Java, named in that message\n"
    "  -s, --stub STUB         the launcher stub (default: twlaunch.exe beside twpack)\n"
    "  --linux                 the Linux stub twlaunch beside twpack\n"
    "  --verifier JAR          the verifier archive (default: Verify.jar beside twpack)\n"
    "  -m, --manifest FILE     a tag file with the same settings as tags (below)\n"
    "  --emit DIRECTORY        write the tag files instead of a launcher file\n"
    "  --no-check              pack even when twpack check finds errors\n"
    "\n"
    "A launcher made this way exits with the application's exit value, and with\n"
    "3 when no JVM is found, after the message on standard error.\n"
    "\n"
    "Manifest tags: OUTPUT, JAR, LIB, MAIN_CLASS, MIN_JAVA, MAX_JAVA, JAVA_OPTION,\n"
    "PROPERTY, JVM, BUNDLED_JRE, RUNTIME, WORKING_DIR, NO_JVM_MESSAGE, DOWNLOAD_URL,\n"
    "STUB, LINUX, VERIFIER and the resource tags of twpack build; LIB, JAVA_OPTION,\n"
    "PROPERTY and JVM take a block of values. Paths are taken from the\n"
    "manifest's directory; the command line wins over single tags and adds to\n"
    "the repeatable ones.\n";

namespace {

// Decides how a value is taken in. A kPath value from a manifest is resolved against the
// manifest's directory, a kFlag option consumes no argument and is stored as "1", and kText is
// kept as written.
enum class Value { kText, kPath, kFlag };

// One setting under its two spellings, option and tag. The tag is also the key in
// AppRequest::values.
struct Setting {
  const char* option;
  const char* shortOption;  // null when there is none
  const char* tag;
  Value value;
  // When false, a later option replaces an earlier one, and a manifest tag with more than one
  // value is refused.
  bool repeatable;
};

// The tag strings are repeated as literals in payloadOf and runApp, so renaming one here means
// renaming it there. BUNDLED_JRE is text although it names a folder: it is relative to the
// launcher, and resolving it against the manifest's directory would change its meaning.
const Setting kSettings[] = {
    {"--output", "-o", "OUTPUT", Value::kPath, false},
    {"--jar", nullptr, "JAR", Value::kPath, false},
    {"--lib", nullptr, "LIB", Value::kPath, true},
    {"--main-class", nullptr, "MAIN_CLASS", Value::kText, false},
    {"--min-java", nullptr, "MIN_JAVA", Value::kText, false},
    {"--max-java", nullptr, "MAX_JAVA", Value::kText, false},
    {"--java-option", nullptr, "JAVA_OPTION", Value::kText, true},
    {"--property", nullptr, "PROPERTY", Value::kText, true},
    {"--jvm", nullptr, "JVM", Value::kText, true},
    {"--bundled-jre", nullptr, "BUNDLED_JRE", Value::kText, false},
    {"--runtime", nullptr, "RUNTIME", Value::kPath, false},
    {"--working-dir", nullptr, "WORKING_DIR", Value::kText, false},
    {"--no-jvm-message", nullptr, "NO_JVM_MESSAGE", Value::kText, false},
    {"--download-url", nullptr, "DOWNLOAD_URL", Value::kText, false},
    {"--stub", "-s", "STUB", Value::kPath, false},
    {"--linux", nullptr, "LINUX", Value::kFlag, false},
    {"--verifier", nullptr, "VERIFIER", Value::kPath, false},
};

// Null means that the option is not in the table; readCommandLine then tries the resource options
// before it reports an error.
const Setting* settingOfOption(const tw::String& option) {
  for (const Setting& setting : kSettings) {
    if (option == setting.option || (setting.shortOption && option == setting.shortOption)) {
      return &setting;
    }
  }
  return nullptr;
}

const Setting* settingOfTag(const tw::String& tag) {
  for (const Setting& setting : kSettings) {
    if (tag == setting.tag) return &setting;
  }
  return nullptr;
}

// The settings as given, by tag: the manifest's first, then the command
// line's, which replace a single value and add to repeatable ones.
struct AppRequest {
  // Keyed by Setting::tag. Entries are made through store or by the merge in applyManifest, which
  // is why the merge can look each key up in kSettings without a null check.
  std::map<std::string, std::vector<tw::String>> values;
  std::map<std::string, tw::String> origin;  // the option or tag, for messages
  ResourceRequest resources;
  // Empty when no manifest was given; likewise an empty emit means that a launcher file is to be
  // written.
  tw::String manifest;
  tw::String emit;
  bool help = false;
  bool check = true;

  // Tests whether a value was given, not whether it has content: an option given with an empty
  // string counts as present. Using count and at keeps the lookup from adding an empty entry to
  // the map.
  bool has(const char* tag) const { return values.count(tag) > 0 && !values.at(tag).empty(); }
  // An empty string stands both for a missing setting and for one given as empty; callers that
  // must tell them apart ask has first.
  tw::String one(const char* tag) const { return has(tag) ? values.at(tag).back() : tw::String(); }
  std::vector<tw::String> all(const char* tag) const {
    return has(tag) ? values.at(tag) : std::vector<tw::String>();
  }
  // Gives error messages the spelling the user wrote, such as "-o", or the manifest path and tag.
  // A setting with no recorded origin falls back to its tag.
  tw::String named(const char* tag) const {
    return origin.count(tag) ? origin.at(tag) : tw::String(tag);
  }
};

// The last value of a single setting wins: "--min-java 8 --min-java 11" leaves just 11. A
// repeatable one keeps its values in the order given, but has one origin, that of the latest
// value, so a message about an earlier value names the latest source.
void store(AppRequest& request, const Setting& setting, const tw::String& value,
           const tw::String& origin) {
  std::vector<tw::String>& values = request.values[setting.tag];
  if (!setting.repeatable) values.clear();
  values.push_back(value);
  request.origin[setting.tag] = origin;
}

AppRequest readCommandLine(const tw::StringList& args) {
  AppRequest request;
  // Stops at the help option, so mistakes after it are not reported; those before it still are.
  for (int32_t i = 0; i < args.count() && !request.help; ++i) {
    const tw::String option = args.at(i);
    // Captures i by reference and advances it, so the loop does not read the value as the next
    // option. It must be called at most once per option, and not at all for flags.
    auto value = [&]() {
      if (i + 1 >= args.count()) usageError(option + " needs a value");
      return args.at(++i);
    };
    if (option == "-h" || option == "--help") {
      request.help = true;
    } else if (option == "-m" || option == "--manifest") {
      request.manifest = value();
    } else if (option == "--no-check") {
      request.check = false;
    } else if (option == "--emit") {
      request.emit = value();
    } else if (const Setting* setting = settingOfOption(option)) {
      // The conditional evaluates value() just for settings that are not flags; calling it for
      // --linux would swallow the argument that follows.
      store(request, *setting, setting->value == Value::kFlag ? tw::String("1") : value(), option);
    } else if (const int field = resourceFieldOfOption(option); field >= 0) {
      // Resource values are checked as they are read, while the option's name is at hand for the
      // message.
      const tw::String text = value();
      const std::string fault = resourceValueFault(field, text);
      if (!fault.empty()) inputError(option + ": " + tw::String(fault));
      request.resources.values[field] = text;
    } else {
      usageError("unknown option " + option);
    }
  }
  return request;
}

// Folds the manifest in under the command line's settings.
void applyManifest(AppRequest& request) {
  // Runs after the command line has been read, because that is where the manifest's path comes
  // from. The manifest's settings are therefore collected in a request of their own and the
  // command line's are laid over them, which gives the same result as reading the manifest first.
  if (request.manifest.empty()) return;
  const tw::String& path = request.manifest;
  std::unique_ptr<tw::TagFile> tags;
  try {
    tags = std::make_unique<tw::TagFile>(path);
  } catch (const tw::LauncherException& failure) {
    inputError(failure.message());
  }
  AppRequest fromManifest;
  const tw::StringList names = tags->tagNames();
  for (int32_t i = 0; i < names.count(); ++i) {
    const tw::String& name = names.at(i);
    const int field = resourceFieldOfTag(name);
    if (field >= 0) {
      tw::String value = tags->value(name);
      // The icon and the application manifest are files, so their paths are taken from the
      // manifest's directory; the other resource fields are plain text.
      if (field == kIconField || field == kAppManifestField) value = pathBeside(path, value);
      const std::string fault = resourceValueFault(field, value);
      if (!fault.empty()) inputError(path + ": " + name + ": " + tw::String(fault));
      // The command line has already filled its fields, so a field that is set keeps its value.
      // The manifest's value has been checked by then, and a bad one is an error even when it
      // would not be used.
      if (!request.resources.values[field]) request.resources.values[field] = value;
      continue;
    }
    const Setting* setting = settingOfTag(name);
    if (!setting) inputError(path + ": unknown tag " + name);
    // Refused here because store would otherwise quietly keep the last value of the block.
    if (!setting->repeatable && tags->valueCount(name) > 1) {
      inputError(path + ": " + name + " takes one value");
    }
    for (int32_t v = 0; v < tags->valueCount(name); ++v) {
      tw::String value = tags->value(name, static_cast<uint32_t>(v));
      // Must happen before the merge: afterwards nothing tells a manifest's path from one on the
      // command line, which stays relative to the current directory.
      if (setting->value == Value::kPath) value = pathBeside(path, value);
      store(fromManifest, *setting, value, path + ": " + name);
    }
  }
  // With LIB a.jar and b.jar in the manifest and --lib c.jar, the class path becomes a.jar, b.jar,
  // c.jar. With MIN_JAVA 8 and --min-java 11, the 8 is cleared and 11 remains. A tag found just in
  // the manifest is not visited and stays as it is.
  for (auto& [tag, values] : request.values) {
    const Setting* setting = settingOfTag(tw::String(tag));
    std::vector<tw::String>& merged = fromManifest.values[tag];
    if (!setting->repeatable) merged.clear();
    merged.insert(merged.end(), values.begin(), values.end());
    // Messages about a setting given in both places name the command line's option.
    fromManifest.origin[tag] = request.origin[tag];
  }
  request.values = std::move(fromManifest.values);
  request.origin = std::move(fromManifest.origin);
}

// Returns the whole file or reports an input error; a short read counts as a failure. The origin
// is the option or tag to blame in the message.
std::string readBytes(const tw::String& path, const tw::String& origin) {
  tw::sys::File in;
  uint64_t size = 0;
  if (!in.openForReading(path).ok() || !in.size(size).ok()) {
    inputError(origin + ": cannot read " + path);
  }
  // Checked before the allocation and before the size is narrowed to the 32-bit count that readAt
  // takes.
  if (size > 0x7FFFFFFF) inputError(origin + ": " + path + " is larger than a launcher can hold");
  std::string bytes(static_cast<size_t>(size), '\0');
  uint32_t done = 0;
  // An empty file yields an empty string without a read.
  if (size > 0 &&
      (!in.readAt(0, bytes.data(), static_cast<uint32_t>(size), done).ok() || done != size)) {
    inputError(origin + ": cannot read " + path);
  }
  return bytes;
}

// Finds a bad path before anything is written. Folders are tested for separately, since on POSIX
// systems opening a folder for reading can succeed.
void requireReadable(const tw::String& path, const tw::String& origin) {
  tw::sys::File in;
  if (tw::sys::isDirectory(path) || !in.openForReading(path).ok()) {
    inputError(origin + ": cannot read " + path);
  }
}

// The fallback is returned without the range check, which lets MAX_JAVA use 0, a value no user can
// give, for "no upper limit". Given values must lie between 1 and 999.
int32_t javaRelease(const AppRequest& request, const char* tag, int32_t fallback) {
  if (!request.has(tag)) return fallback;
  const tw::String text = request.one(tag);
  int32_t release = 0;
  if (!parseInt32(text, release) || release < 1 || release > 999) {
    usageError(request.named(tag) + ": the Java release must be a whole number such as 11: \"" +
               text + "\"");
  }
  return release;
}

// Accepts dotted names such as "com.example.Main$Inner" and refuses "com..Main", ".Main" and
// "1App". It works on bytes: those from 0x80 up pass, so that letters outside ASCII in UTF-8 are
// accepted without being decoded.
bool isJavaName(const tw::String& name) {
  if (name.empty() || name[0] == '.' || name[name.length() - 1] == '.') return false;
  for (uint32_t i = 0; i < name.length(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool part = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '$' || c == '.' || c >= 0x80;
    // Reading name[i + 1] stays inside the name, because a dot in last place was refused at the
    // top.
    if (!part || (c == '.' && name[i + 1] == '.')) return false;
  }
  return !(name[0] >= '0' && name[0] <= '9');
}

// Swaps the file name in the packer's own path: "/opt/tw/twpack" with "twlaunch" gives
// "/opt/tw/twlaunch". Without a separator the bare name is returned, which is relative to the
// current directory.
tw::String besidePacker(const char* name) {
  const tw::String self = tw::sys::moduleFileName();
  const uint32_t separator = self.findLastOf("/\\");
  return separator == tw::String::npos ? tw::String(name) : self.substr(0, separator + 1) + name;
}

// Looks for "MZ", the first two bytes of a Windows executable. A file too short to hold them is
// taken as not a Windows program, while one that cannot be opened is an error.
bool isWindowsProgram(const tw::String& stub) {
  tw::sys::File in;
  char magic[2] = {};
  uint32_t done = 0;
  if (!in.openForReading(stub).ok()) inputError("cannot read the launcher stub " + stub);
  return in.readAt(0, magic, 2, done).ok() && done == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

// Cuts at the last dot, so "shop-2.1.jar" becomes "shop-2.1". A name whose last dot comes first,
// such as ".jar", is kept whole rather than becoming empty.
tw::String withoutExtension(const tw::String& name) {
  const uint32_t dot = name.rfind('.');
  return dot == tw::String::npos || dot == 0 ? name : name.substr(0, dot);
}

// The payload the settings describe; every value checked, the jars read.
AppPayload payloadOf(const AppRequest& request, tw::String& stub) {
  // The stub parameter is a second result, set near the end once its default is known; runApp
  // needs it for the runtime and for writing the launcher.
  AppPayload payload;
  if (!request.has("JAR")) usageError("no application jar given (--jar)");
  payload.jar = request.one("JAR");
  requireReadable(payload.jar, request.named("JAR"));
  payload.libraries = request.all("LIB");
  for (const tw::String& library : payload.libraries)
    requireReadable(library, request.named("LIB"));

  payload.mainClass = request.one("MAIN_CLASS");
  // The jar is read into memory just for this lookup, so naming the class avoids it. An empty
  // result from jarMainClass means that the jar names no class, while a damaged jar arrives as a
  // FormatError.
  if (payload.mainClass.empty()) {
    try {
      payload.mainClass = tw::String(jarMainClass(readBytes(payload.jar, request.named("JAR"))));
    } catch (const FormatError& fault) {
      inputError(payload.jar + ": " + tw::String(fault.reason()));
    }
    if (payload.mainClass.empty()) {
      inputError(payload.jar +
                 ": the jar's manifest names no Main-Class; name the class with --main-class");
    }
  }
  if (!isJavaName(payload.mainClass)) {
    // The name can come from the user or from the jar, and the message blames the one it came
    // from.
    inputError(
        request.has("MAIN_CLASS")
            ? request.named("MAIN_CLASS") + ": \"" + payload.mainClass + "\" is no Java class name"
            : payload.jar + ": the Main-Class \"" + payload.mainClass + "\" is no Java class name");
  }

  payload.minJava = javaRelease(request, "MIN_JAVA", 8);
  payload.maxJava = javaRelease(request, "MAX_JAVA", 0);
  // The test for a positive maximum is needed because 0 means no limit and would otherwise count
  // as older than any minimum. Equal values pass and accept a single release.
  if (payload.maxJava > 0 && payload.maxJava < payload.minJava) {
    usageError(request.named("MAX_JAVA") + ": the newest Java release accepted (" +
               tw::String(std::to_string(payload.maxJava)) + ") is older than the oldest (" +
               tw::String(std::to_string(payload.minJava)) + ")");
  }
  payload.javaOptions = request.all("JAVA_OPTION");
  for (const tw::String& option : payload.javaOptions) {
    if (option.empty()) usageError(request.named("JAVA_OPTION") + ": an empty Java option");
  }
  payload.properties = request.all("PROPERTY");
  for (const tw::String& property : payload.properties) {
    // Splits at the first equals sign, so the value may contain more of them, and "name=" is a
    // valid property with an empty value. "=value" is refused for want of a name.
    const uint32_t equals = property.find('=');
    if (equals == tw::String::npos || equals == 0) {
      usageError(request.named("PROPERTY") + ": write NAME=VALUE: \"" + property + "\"");
    }
  }
  payload.families = request.all("JVM");
  for (const tw::String& family : payload.families) {
    if (!familyText(family)) {
      // Both sets of default families are listed, as the stub has not been looked at yet and its
      // platform is unknown here.
      tw::String known;
      for (const tw::String& name : defaultFamilies(true)) known += " " + name;
      for (const tw::String& name : defaultFamilies(false)) known += " " + name;
      usageError(request.named("JVM") + ": no descriptor of the family \"" + family +
                 "\"; the families are" + known);
    }
  }
  // Not tested for existence: the folder is looked for beside the launcher when that runs, not on
  // the machine that packs it.
  payload.bundledJre = request.one("BUNDLED_JRE");
  const tw::String workingDir = request.has("WORKING_DIR") ? request.one("WORKING_DIR") : "current";
  if (workingDir != "launcher" && workingDir != "current") {
    usageError(request.named("WORKING_DIR") + ": write launcher or current: \"" + workingDir +
               "\"");
  }
  payload.launcherWorkingDirectory = workingDir == "launcher";
  payload.noJvmMessage = request.one("NO_JVM_MESSAGE");
  payload.downloadUrl = request.one("DOWNLOAD_URL");
  // The product name if one was given, otherwise the jar's file name: "dist/shop-2.1.jar" gives
  // "shop-2.1".
  payload.description = request.resources.values[kProductNameField]
                            ? *request.resources.values[kProductNameField]
                            : withoutExtension(baseName(payload.jar));

  // The option stores "1", but a manifest can hold other text, and there LINUX with "0" means off.
  // The flag just picks the default stub and has no effect when STUB is given.
  const bool linux = request.has("LINUX") && request.one("LINUX") != "0";
  stub =
      request.has("STUB") ? request.one("STUB") : besidePacker(linux ? "twlaunch" : "twlaunch.exe");
  requireReadable(stub, request.has("STUB")
                            ? request.named("STUB")
                            : tw::String("the launcher stub (give it with --stub)"));
  // Taken from the stub's bytes rather than from the LINUX flag, so a stub given with --stub is
  // recognised for what it is.
  payload.windows = isWindowsProgram(stub);
  payload.verifier = request.has("VERIFIER") ? request.one("VERIFIER") : besidePacker("Verify.jar");
  requireReadable(payload.verifier, request.has("VERIFIER")
                                        ? request.named("VERIFIER")
                                        : tw::String("the verifier (give it with --verifier)"));
  return payload;
}

// Falls back to the path as given when the system cannot resolve it.
tw::String fullPath(const tw::String& path) {
  tw::String full;
  return tw::sys::fullPathName(path, full).ok() ? full : path;
}

// The manifest of twpack build that packs the emitted files as twpack app
// would.
void writeBuildManifest(const tw::String& path, const tw::String& stub,
                        const std::vector<tw::PackedFile>& files, const ResourceRequest& resources,
                        const tw::String& runtime) {
  // Paths are written in full because a manifest's relative paths are taken from its own
  // directory, whereas these may be relative to the current one. Files are numbered from 1, so the
  // first gets FILE_1, TYPE_1, ID_1 and NAME_1.
  tw::TagFile manifest;
  manifest.setValue("STUB", fullPath(stub));
  manifest.setValue("KIND", "0");
  for (size_t i = 0; i < files.size(); ++i) {
    const tw::String number(std::to_string(i + 1));
    manifest.setValue("FILE_" + number, fullPath(files[i].path));
    manifest.setValue("TYPE_" + number, tw::fileTypeShortName(files[i].type));
    manifest.setValue("ID_" + number, tw::String(std::to_string(files[i].id)));
    manifest.setValue("NAME_" + number, files[i].name);
  }
  for (int field = 0; field < kResourceFieldCount; ++field) {
    // Fields nobody set are left out.
    if (!resources.values[field]) continue;
    const bool file = field == kIconField || field == kAppManifestField;
    manifest.setValue(resourceField(field).tag,
                      file ? fullPath(*resources.values[field]) : *resources.values[field]);
  }
  if (!runtime.empty()) manifest.setValue("RUNTIME", fullPath(runtime));
  if (!manifest.write(path).ok()) inputError("cannot write " + path);
}

// A folder of its own in the system's temporary folder for the files made
// for one launcher, removed with them.
class StagingFolder {
 public:
  // Makes a uniquely named file first and derives the folder's name from it by adding ".d". The
  // file is kept as long as the folder, so the name stays taken.
  StagingFolder() {
    tw::String temp;
    if (!tw::sys::tempPath(temp).ok() || !tw::sys::tempFileName(temp, "twp", reservation_).ok()) {
      inputError("cannot make a file in the temporary folder");
    }
    path_ = reservation_ + ".d";
    // The reservation is deleted by hand here, since the destructor does not run for an object
    // whose constructor did not finish.
    if (!tw::sys::createDirectory(path_).ok()) {
      (void)tw::sys::deleteFile(reservation_);
      inputError("cannot make the folder " + path_);
    }
  }
  // Files go before the folder, because a folder normally has to be empty to be removed. Failures
  // are ignored: there is nothing left to do about them in a destructor.
  ~StagingFolder() {
    for (const tw::String& file : files_) (void)tw::sys::deleteFile(file);
    (void)tw::sys::removeDirectory(path_);
    (void)tw::sys::deleteFile(reservation_);
  }
  // A copy would delete the same files when it ended, possibly while the original still needed
  // them.
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const tw::String& path() const { return path_; }
  // Records just the files whose path starts with the staging folder's. The list can also name the
  // user's own jars, which are packed from where they are and must not be deleted afterwards.
  void holds(const std::vector<tw::PackedFile>& files) {
    for (const tw::PackedFile& file : files) {
      if (file.path.compare(0, path_.length(), path_) == 0) files_.push_back(file.path);
    }
  }

 private:
  tw::String reservation_;
  tw::String path_;
  std::vector<tw::String> files_;
};

void printPacked(const tw::String& output, const AppPayload& payload,
                 const std::vector<tw::PackedFile>& files) {
  // A minimum of 8 with maximum 0 prints "8 or newer"; 11 and 17 print "11 to 17".
  tw::String versions = tw::String(std::to_string(payload.minJava)) +
                        (payload.maxJava > 0 ? " to " + tw::String(std::to_string(payload.maxJava))
                                             : tw::String(" or newer"));
  std::printf("%s: %d files, main class %s, Java %s\n", output.cStr(),
              static_cast<int>(files.size()), payload.mainClass.cStr(), versions.cStr());
  for (const tw::PackedFile& file : files) {
    std::printf("  %-12s %3d  %s\n", tw::fileTypeShortName(file.type), static_cast<int>(file.id),
                file.name.cStr());
  }
}

}  // namespace

// Help returns before the manifest is read or any setting is checked, so it works without a jar or
// an output.
int runApp(const tw::StringList& args) {
  AppRequest request = readCommandLine(args);
  if (request.help) {
    std::fputs(kAppHelp, stdout);
    return kExitSuccess;
  }
  applyManifest(request);
  const tw::String output = request.one("OUTPUT");
  // With --emit no output is needed, and one that is given is not written.
  if (output.empty() && request.emit.empty()) usageError("no output file given (-o)");
  tw::String stub;
  const AppPayload payload = payloadOf(request, stub);
  std::optional<PackedRuntime> runtime;
  // Has to follow payloadOf, which fills in stub. It also happens with --emit, although that
  // branch passes on just the folder's path.
  if (request.has("RUNTIME")) runtime.emplace(request.one("RUNTIME"), stub);

  if (!request.emit.empty()) {
    if (!tw::sys::isDirectory(request.emit) && !tw::sys::createDirectory(request.emit).ok()) {
      inputError("--emit: cannot make the folder " + request.emit);
    }
    // Written straight into the user's folder without a StagingFolder, because the manifest refers
    // to these files and they have to remain.
    const std::vector<tw::PackedFile> files = writePayload(payload, request.emit);
    const tw::String manifest = tw::joinPath(request.emit, "app.manifest");
    writeBuildManifest(manifest, stub, files, request.resources, request.one("RUNTIME"));
    std::printf("%s: the tag files and app.manifest for twpack build -m\n", request.emit.cStr());
    return kExitSuccess;
  }

  // Declared at this level so that the files outlive writeLauncherFile, which is given their
  // paths; they are removed when the function is left.
  StagingFolder staging;
  std::vector<tw::PackedFile> files = writePayload(payload, staging.path());
  // Called before the runtime is added, so the staging folder takes charge of nothing but what
  // writePayload returned.
  staging.holds(files);
  if (runtime) runtime->addTo(files, output);
  // Comes after the runtime has been added, so the check is given the same list that gets packed.
  if (request.check) checkBeforePacking(files);
  try {
    // The stub is rebuilt in memory just when a resource was set; otherwise it is used as it
    // stands on disk.
    if (request.resources.any()) {
      const std::string image = stubWithResources(stub, request.resources);
      tw::writeLauncherFile(output, stub, image, files, 0);
    } else {
      tw::writeLauncherFile(output, stub, files, 0);
    }
  } catch (const tw::LauncherException& failure) {
    inputError(failure.message());
  }
  printPacked(output, payload, files);
  return kExitSuccess;
}

}  // namespace twpack
