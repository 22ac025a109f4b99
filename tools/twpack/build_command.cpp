/*
 * Builds a launcher from command line options and an optional manifest. runBuild reads the
 * arguments into a BuildRequest, folds the manifest in, settles which stub to use, checks the
 * files, and hands stub, files and kind to writeLauncherFile. The order is fixed by what each step
 * needs: the stub must be known before the runtime and the checks that depend on it, and the
 * runtime archive joins the list after the given files. Problems are reported through usageError
 * and inputError; readRequest and the functions below it share the request as their single state.
 */
#include "build_command.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check_command.h"
#include "base/exceptions.h"
#include "command_line.h"
#include "manifest.h"
#include "payload/file_layout.h"
#include "payload/payload_writer.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "runtime_archive.h"
#include "stub_choice.h"
#include "stub_resources.h"
#include "tags/tag_file.h"

namespace twpack {

const char kBuildHelp[] =
    "usage: twpack build -o OUTPUT [-s STUB] [--gui] [-k KIND] [-m MANIFEST]\n"
    "                    [-f FILE -t TYPE -i ID [-n NAME] [-c COUNT SIZE]]...\n"
    "                    [--runtime DIR]\n"
    "                    [RESOURCE OPTIONS]\n"
    "\n"
    "Writes OUTPUT: the launcher stub, the files back to back, the file index,\n"
    "the launcher kind byte and the trailer. The result is read back before it\n"
    "replaces OUTPUT.\n"
    "\n"
    "  -o, --output OUTPUT     the launcher file to write\n"
    "  -s, --stub STUB         the launcher program without payload\n"
    "      --gui               the windowed launcher twlaunchw.exe (no console\n"
    "                          window), found beside STUB or else beside twpack\n"
    "  -k, --kind KIND         the launcher kind byte, 0 to 255 (default 0)\n"
    "  -m, --manifest FILE     a tag file naming the stub, the kind and the files;\n"
    "                          its files come before those of -f\n"
    "  -f, --file FILE         adds a file; the options below describe it\n"
    "  -t, --type TYPE         its type, a number or a name (required)\n"
    "  -i, --id ID             its id (required)\n"
    "  -n, --name NAME         its name in the index (default: its own name)\n"
    "  -c, --compressed COUNT SIZE\n"
    "                          marks it compressed, unpacking to COUNT files of\n"
    "                          SIZE bytes in all\n"
    "  --runtime DIR           adds the Java runtime folder DIR (a jlink image or a\n"
    "                          JRE, with bin/java for a Linux stub and bin/java.exe\n"
    "                          for a Windows one) as one zip archive, the last entry\n"
    "  --no-check              packs even when twpack check finds errors\n";

// runBuild prints resourceOptionsHelp() directly below this text.
const char kResourcesHelp[] =
    "\n"
    "Resources of the program image, for the Windows stub only (without them the\n"
    "stub is copied unchanged). The icon replaces the stub's first icon group; the\n"
    "version information and the application manifest replace the stub's own:\n";

// Heading only; the list under it comes from typeNamesHelp().
const char kFileTypesHelp[] =
    "\n"
    "File types:\n";

const char kManifestHelp[] =
    "\n"
    "Manifest (a tag file; relative paths are taken from its directory):\n"
    "  STUB:  twlaunch.exe\n"
    "  KIND:  0\n"
    "  FILE_1:  instructions.txt\n"
    "  TYPE_1:  instructions\n"
    "  ID_1:  0\n"
    "  NAME_1:  instructions.txt\n"
    "  COMPRESSED_1:  12 40960\n"
    "  ICON:  app.ico                the resource options as tags: ICON,\n"
    "  FILE_VERSION:  1.2.3.4        FILE_VERSION, PRODUCT_VERSION, PRODUCT_NAME,\n"
    "  APP_MANIFEST:  app.manifest   COMPANY, DESCRIPTION, COPYRIGHT,\n"
    "                                ORIGINAL_FILENAME, APP_MANIFEST\n"
    "  RUNTIME:  jre                 the runtime folder of --runtime\n"
    "Files are numbered from 1 without gaps; NAME_n and COMPRESSED_n are\n"
    "optional. The command line wins over the manifest's STUB, KIND, RUNTIME\n"
    "and resource tags.\n";

namespace {

// files, typeGiven and idGiven run in parallel: -f extends the three together, and readRequest
// reads them by one index. applyManifest later puts the manifest's files in front, after which the
// two flag lists no longer line up with files and must not be used.
struct BuildRequest {
  tw::String output;
  tw::String stub;
  bool gui = false;
  // Needed because 0 is both the default and a valid kind: it tells "-k 0", which beats the
  // manifest, from no -k at all.
  bool kindGiven = false;
  uint8_t kind = 0;
  tw::String manifest;
  tw::String runtime;
  ResourceRequest resources;
  bool help = false;
  bool check = true;
  std::vector<tw::PackedFile> files;
  std::vector<bool> typeGiven;
  std::vector<bool> idGiven;
};

// Walks the argument list once, front to back. It keeps a reference, so the list must outlive the
// reader, and take() may be called only while done() is false.
class ArgumentReader {
 public:
  explicit ArgumentReader(const tw::StringList& args) : args_(args) {}
  bool done() const { return next_ >= args_.count(); }
  tw::String take() { return args_.at(next_++); }
  // Takes the next argument whatever it looks like, even one that starts with a dash.
  tw::String value(const tw::String& option) {
    if (done()) usageError(option + " needs a value");
    return take();
  }

 private:
  const tw::StringList& args_;
  int32_t next_ = 0;
};

// Relies on usageError not returning, as back() needs a non-empty list. The reference points into
// the vector and is good until the next -f appends to it.
tw::PackedFile& lastFile(BuildRequest& request, const tw::String& option) {
  if (request.files.empty()) usageError(option + " must follow the -f of its file");
  return request.files.back();
}

// Handles one option with its values. The options -t, -i, -n and -c describe the most recent -f,
// so their place on the command line matters; a repeated option overwrites its earlier value.
void readOption(ArgumentReader& reader, const tw::String& option, BuildRequest& request) {
  if (option == "-h" || option == "--help") {
    request.help = true;
  } else if (option == "--no-check") {
    request.check = false;
  } else if (option == "-o" || option == "--output") {
    request.output = reader.value(option);
  } else if (option == "-s" || option == "--stub") {
    request.stub = reader.value(option);
  } else if (option == "--gui") {
    request.gui = true;
  } else if (option == "-m" || option == "--manifest") {
    request.manifest = reader.value(option);
  } else if (option == "--runtime") {
    request.runtime = reader.value(option);
  } else if (option == "-k" || option == "--kind") {
    const tw::String text = reader.value(option);
    uint32_t kind = 0;
    // The range is tested before the cast to a byte, which would otherwise turn 256 into 0.
    if (!parseUInt32(text, kind) || kind > 255) {
      inputError("the kind must be a number from 0 to 255: \"" + text + "\"");
    }
    request.kindGiven = true;
    request.kind = static_cast<uint8_t>(kind);
  } else if (option == "-f" || option == "--file") {
    tw::PackedFile file;
    file.path = reader.value(option);
    // Sets the default name now, so that a later -n simply replaces it.
    file.name = baseName(file.path);
    request.files.push_back(file);
    request.typeGiven.push_back(false);
    request.idGiven.push_back(false);
  } else if (option == "-t" || option == "--type") {
    tw::PackedFile& file = lastFile(request, option);
    const tw::String text = reader.value(option);
    if (!parseType(text, file.type)) inputError(file.path + ": unknown file type \"" + text + "\"");
    request.typeGiven.back() = true;
  } else if (option == "-i" || option == "--id") {
    tw::PackedFile& file = lastFile(request, option);
    const tw::String text = reader.value(option);
    if (!parseInt32(text, file.id))
      inputError(file.path + ": the id is not a number: \"" + text + "\"");
    request.idGiven.back() = true;
  } else if (option == "-n" || option == "--name") {
    tw::PackedFile& file = lastFile(request, option);
    file.name = reader.value(option);
  } else if (option == "-c" || option == "--compressed") {
    tw::PackedFile& file = lastFile(request, option);
    const tw::String count = reader.value(option);
    const tw::String size = reader.value(option);
    if (!parseCompressed(count, size, file)) {
      inputError(file.path + ": the decompressed file count and size must be numbers");
    }
  } else if (const int field = resourceFieldOfOption(option); field >= 0) {
    const tw::String value = reader.value(option);
    // Checked while the option is at hand, so the message can name it; an empty fault means that
    // the value is accepted.
    const std::string fault = resourceValueFault(field, value);
    if (!fault.empty()) inputError(option + ": " + tw::String(fault));
    request.resources.values[field] = value;
  } else {
    usageError("unknown option " + option);
  }
}

// Lines the generated options up with the hand-written help, whose descriptions start after 26
// characters. A left part of 25 characters gets one blank; from 26 on, the description moves to
// the next line under the same column.
std::string resourceOptionsHelp() {
  std::string text;
  for (int field = 0; field < kResourceFieldCount; ++field) {
    const ResourceFieldInfo& info = resourceField(field);
    const std::string left = std::string("  ") + info.option + " " + info.argument;
    const size_t column = 26;
    text += left.size() < column ? left + std::string(column - left.size(), ' ')
                                 : left + "\n" + std::string(column, ' ');
    text += std::string(info.help) + "\n";
  }
  return text;
}

// A help option ends the reading at once and skips the checks, so "twpack build -h" works without
// -o. A missing stub is not reported here, because the manifest or --gui may still supply it.
BuildRequest readRequest(const tw::StringList& args) {
  BuildRequest request;
  ArgumentReader reader(args);
  while (!reader.done() && !request.help) readOption(reader, reader.take(), request);
  if (request.help) return request;
  if (request.output.empty()) usageError("no output file given (-o)");
  // Covers the files of the command line; those of the manifest are not in the list yet.
  for (size_t i = 0; i < request.files.size(); ++i) {
    if (!request.typeGiven[i]) usageError(request.files[i].path + ": no file type given (-t)");
    if (!request.idGiven[i]) usageError(request.files[i].path + ": no id given (-i)");
  }
  return request;
}

// Folds the manifest in: its files first, its stub and kind unless the
// command line gave them.
void applyManifest(BuildRequest& request) {
  if (request.manifest.empty()) return;
  Manifest manifest = readManifest(request.manifest);
  if (request.stub.empty()) request.stub = manifest.stub;
  if (!request.kindGiven) request.kind = manifest.kind;
  if (request.runtime.empty()) request.runtime = manifest.runtime;
  for (int field = 0; field < kResourceFieldCount; ++field) {
    // A field left unset on the command line falls back to the manifest, field by field, so the
    // two can each supply part of the resources.
    if (!request.resources.values[field]) {
      request.resources.values[field] = manifest.resources.values[field];
    }
  }
  // The order also decides lookups by id, which find the earlier file: with equal ids, the
  // manifest's file is found before that of -f.
  manifest.files.insert(manifest.files.end(), request.files.begin(), request.files.end());
  request.files = std::move(manifest.files);
}

// Maps A to Z and leaves other bytes alone, whatever the locale. It serves the comparison of
// names; the names in the index keep their case.
tw::String lowerCase(const tw::String& text) {
  std::string bytes = text.str();
  for (char& c : bytes) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tw::String(bytes);
}

// Extraction writes every entry under its name into one directory, where
// Windows ignores letter case: two equal names would overwrite each other.
void checkDistinct(const std::vector<tw::PackedFile>& files) {
  // Since j stays below i, a pair is compared once and files[j] is the earlier of the two, the one
  // named as the holder.
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (lowerCase(files[i].name) == lowerCase(files[j].name)) {
        inputError(files[i].path + ": the name \"" + files[i].name + "\" is taken by " +
                   files[j].path);
      }
      // Equal ids draw a warning and packing goes on, unlike equal names. With ids 0, 1, 0 the
      // message names the third file and says that lookups find the first.
      if (files[i].id == files[j].id) {
        std::fprintf(stderr, "twpack: warning: %s has the id %d of %s; lookups by id find %s\n",
                     files[i].path.cStr(), static_cast<int>(files[i].id), files[j].path.cStr(),
                     files[j].path.cStr());
      }
    }
  }
}

// A launch script's SINGLE_INSTANCE must be a name the launcher can claim;
// a script that does not read is left to the read-back of the new file.
void checkSingleInstanceNames(const std::vector<tw::PackedFile>& files) {
  for (const tw::PackedFile& file : files) {
    if (file.type != tw::kLaunchScriptFile) continue;
    std::unique_ptr<tw::TagFile> tags;
    try {
      tags = std::make_unique<tw::TagFile>(file.path);
    } catch (const tw::LauncherException&) {
      continue;
    }
    // The tag is optional. A script that has it with an empty value still goes on to the name
    // check.
    if (tags->valueCount("SINGLE_INSTANCE") == 0) continue;
    const tw::String name = tags->value("SINGLE_INSTANCE");
    if (!tw::sys::isValidInstanceName(name)) {
      inputError(file.path + ": SINGLE_INSTANCE \"" + name +
                 "\" cannot name an instance (1 to 200 characters, no backslash)");
    }
  }
}

}  // namespace

int runBuild(const tw::StringList& args) {
  BuildRequest request = readRequest(args);
  if (request.help) {
    std::fputs(kBuildHelp, stdout);
    std::fputs(kResourcesHelp, stdout);
    std::fputs(resourceOptionsHelp().c_str(), stdout);
    std::fputs(kFileTypesHelp, stdout);
    std::fputs(typeNamesHelp().cStr(), stdout);
    std::fputs(kManifestHelp, stdout);
    return kExitSuccess;
  }
  // Comes before any use of stub, kind or runtime, since the manifest may be what supplies them.
  applyManifest(request);
  if (request.gui) {
    // The stub may still be empty here; the path of the running twpack is the second place to
    // look. The result replaces request.stub, so the runtime, the checks and the resources below
    // work with the windowed program.
    request.stub = windowedStubFor(request.stub, tw::sys::moduleFileName());
    checkWindowedStub(request.stub);
  }
  // Tested after the manifest and --gui have had their chance to fill it in.
  if (request.stub.empty()) usageError("no launcher stub given (-s or STUB in the manifest)");
  // Declared outside the if because the object is used again further down, and it then lives until
  // the launcher has been written. It takes the stub since the runtime has to suit the stub's
  // platform.
  std::optional<PackedRuntime> runtime;
  if (!request.runtime.empty()) runtime.emplace(request.runtime, request.stub);
  // This check and the next run even with --no-check, which switches off the two calls guarded by
  // request.check.
  checkDistinct(request.files);
  checkSingleInstanceNames(request.files);
  if (request.check) checkRuntimeFiles(request.files, request.stub);
  // Adding the runtime after the given files makes its archive the last entry, and doing so before
  // checkBeforePacking lets that check see the complete list.
  if (runtime) runtime->addTo(request.files, request.output);
  if (request.check) checkBeforePacking(request.files);
  try {
    if (request.resources.any()) {
      // The changed image is held in memory and passed along with the stub's path; the stub file
      // itself is the input and the image is what gets resources. With no resource given, the
      // other branch works from the stub file alone.
      const std::string image = stubWithResources(request.stub, request.resources);
      tw::writeLauncherFile(request.output, request.stub, image, request.files, request.kind);
    } else {
      tw::writeLauncherFile(request.output, request.stub, request.files, request.kind);
    }
  } catch (const tw::LauncherException& failure) {
    // Turns a failure of the launcher library into the tool's own kind of error, keeping its
    // message.
    inputError(failure.message());
  }
  // The count includes the runtime archive when there is one, so two -f files with --runtime print
  // 3.
  std::printf("%s: %d files\n", request.output.cStr(), static_cast<int>(request.files.size()));
  return kExitSuccess;
}

}  // namespace twpack
