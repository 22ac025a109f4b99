#include "check_command.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/exceptions.h"
#include "command_line.h"
#include "core/run_context.h"
#include "manifest.h"
#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "payload_check.h"
#include "platform/system.h"
#include "runtime_archive.h"

namespace twpack {

const char kCheckHelp[] =
    "usage: twpack check LAUNCHER\n"
    "       twpack check [-m MANIFEST] [-f FILE -t TYPE [-i ID]]...\n"
    "\n"
    "Reads a launcher file, or the files of a payload named with their types\n"
    "(as twpack build takes them), with the launcher's own parsers, and prints\n"
    "each problem that would fail or surprise at run time as file:line: message:\n"
    "unknown tags and instructions, launch-script functions that do not parse or\n"
    "have the wrong number of arguments, quoted values cut short, descriptors\n"
    "that cannot be verified, ids and labels that are not there, and a payload\n"
    "without the verifier or the application archive it needs.\n"
    "\n"
    "twpack build and twpack app run the same check and write nothing on an\n"
    "error (--no-check packs anyway).\n"
    "\n"
    "Files named without instructions are checked as a part of a payload.\n"
    "\n"
    "Exit value 0 when nothing is wrong or there are warnings only, 1 on errors\n"
    "or a file that cannot be read, 2 for a usage error.\n";

namespace {

std::string readRange(const tw::String& path, uint64_t offset, uint32_t length) {
  tw::sys::File in;
  std::string bytes(length, '\0');
  uint32_t done = 0;
  if (!in.openForReading(path).ok() ||
      (length > 0 && (!in.readAt(offset, bytes.data(), length, done).ok() || done != length))) {
    inputError("cannot read " + path);
  }
  return bytes;
}

std::string readWhole(const tw::String& path) {
  tw::sys::File in;
  uint64_t size = 0;
  if (!in.openForReading(path).ok() || !in.size(size).ok() || size > 0x7FFFFFFF) {
    inputError("cannot read " + path);
  }
  return readRange(path, 0, static_cast<uint32_t>(size));
}

// The files of a launcher file; what is wrong with its runtime entries
// goes to runtimeFindings.
std::vector<CheckedFile> filesOfLauncher(const tw::String& path,
                                         std::vector<Finding>& runtimeFindings) {
  tw::FileIndex index;
  tw::RunContext context;  // the packer keeps no run log
  try {
    index.readIndexOf(context, path, false);
  } catch (const tw::LauncherException& failure) {
    inputError(path + ": " + failure.message());
  }
  if (!index.payloadFound())
    inputError(path + ": no payload (the file does not end in a file index)");
  std::vector<CheckedFile> files;
  for (int32_t i = 0; i < index.entryCount(); ++i) {
    const tw::FileIndexEntry& entry = *index.entryAt(i);
    CheckedFile file;
    file.source = path + "(" + entry.name() + ")";
    file.type = entry.type();
    file.id = entry.id();
    file.indexed = true;
    file.name = entry.name();
    file.compressed = entry.compressed();
    if (tw::isTagFileType(entry.type()))
      file.text = readRange(path, entry.offset(), entry.length());
    if (entry.type() == tw::kRuntimeArchive) {
      const RuntimeEntryFacts facts{entry.name(), entry.compressed(), entry.decompressedFileCount(),
                                    entry.decompressedSize()};
      for (const std::string& fault :
           runtimeArchiveFaults(path, entry.offset(), entry.length(), facts, isWindowsStub(path))) {
        runtimeFindings.push_back({file.source, 0, true, tw::String(fault)});
      }
    }
    files.push_back(file);
  }
  return files;
}

// indexed: the files are about to be packed under their names.
std::vector<CheckedFile> filesToPack(const std::vector<tw::PackedFile>& packed, bool indexed) {
  std::vector<CheckedFile> files;
  for (const tw::PackedFile& entry : packed) {
    CheckedFile file;
    file.source = entry.path;
    file.type = entry.type;
    file.id = entry.id;
    file.indexed = indexed;
    file.name = entry.name;
    file.compressed = entry.compressed;
    if (tw::isTagFileType(entry.type)) file.text = readWhole(entry.path);
    files.push_back(file);
  }
  return files;
}

bool printFindings(const std::vector<Finding>& findings, FILE* stream) {
  for (const Finding& finding : findings) std::fprintf(stream, "%s\n", finding.text().cStr());
  return hasErrors(findings);
}

}  // namespace

void checkBeforePacking(const std::vector<tw::PackedFile>& files) {
  if (printFindings(checkPayload(filesToPack(files, true), true), stderr)) {
    inputError("the payload has errors; nothing was written (--no-check packs it anyway)");
  }
}

int runCheck(const tw::StringList& args) {
  if (args.count() == 1 && (args.at(0) == "-h" || args.at(0) == "--help")) {
    std::fputs(kCheckHelp, stdout);
    return kExitSuccess;
  }
  if (args.count() == 0) usageError("check takes a launcher file or files with their types");
  std::vector<CheckedFile> files;
  std::vector<Finding> runtimeFindings;
  bool complete = true;
  if (args.count() == 1 && args.at(0)[0] != '-') {
    files = filesOfLauncher(args.at(0), runtimeFindings);
  } else {
    std::vector<tw::PackedFile> packed;
    for (int32_t i = 0; i < args.count(); ++i) {
      const tw::String option = args.at(i);
      auto value = [&]() {
        if (i + 1 >= args.count()) usageError(option + " needs a value");
        return args.at(++i);
      };
      if (option == "-m" || option == "--manifest") {
        const Manifest manifest = readManifest(value());
        packed.insert(packed.end(), manifest.files.begin(), manifest.files.end());
      } else if (option == "-f" || option == "--file") {
        tw::PackedFile file;
        file.path = value();
        file.type = -1;
        file.id = static_cast<int32_t>(packed.size());
        packed.push_back(file);
      } else if (option == "-t" || option == "--type" || option == "-i" || option == "--id") {
        if (packed.empty()) usageError(option + " must follow the -f of its file");
        const tw::String text = value();
        tw::PackedFile& file = packed.back();
        if (option == "-t" || option == "--type") {
          if (!parseType(text, file.type))
            inputError(file.path + ": unknown file type \"" + text + "\"");
        } else if (!parseInt32(text, file.id)) {
          inputError(file.path + ": the id is not a number: \"" + text + "\"");
        }
      } else {
        usageError("unknown option " + option);
      }
    }
    for (const tw::PackedFile& file : packed) {
      if (file.type < 0) usageError(file.path + ": no file type given (-t)");
    }
    files = filesToPack(packed, false);
    // Files without instructions are a part of a payload, such as one
    // descriptor: what the rest of a payload must hold is not asked.
    complete = std::any_of(files.begin(), files.end(), [](const CheckedFile& file) {
      return file.type == tw::kInstructionsFile;
    });
  }
  std::vector<Finding> findings = checkPayload(files, complete);
  findings.insert(findings.end(), runtimeFindings.begin(), runtimeFindings.end());
  const bool errors = printFindings(findings, stdout);
  return errors ? kExitBadInput : kExitSuccess;
}

}  // namespace twpack
