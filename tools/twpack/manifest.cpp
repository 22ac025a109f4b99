#include "manifest.h"

#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "command_line.h"
#include "payload/file_layout.h"
#include "tags/tag_file.h"
#include "tags/tag_text.h"

namespace twpack {

namespace {

const char kRuntimeTag[] = "RUNTIME";
const char* const kFileTags[] = {"FILE_", "TYPE_", "ID_", "NAME_", "COMPRESSED_"};

tw::String numbered(const char* prefix, int32_t number) {
  return tw::String(prefix) + tw::String(std::to_string(number));
}

// Whether name is prefix followed by a number, and which.
bool numberedTag(const tw::String& name, const char* prefix, int32_t& number) {
  const tw::String start(prefix);
  if (name.length() <= start.length() || name.compare(0, start.length(), start) != 0) return false;
  return parseInt32(name.substr(start.length()), number) && number > 0;
}

[[noreturn]] void manifestError(const tw::String& path, const tw::String& message) {
  inputError(path + ": " + message);
}

// The tags that describe one file, in the order of kFileTags.
enum FileTag { kFileName, kFileType, kFileId, kFileEntryName, kFileCompressed, kFileTagCount };

// The values of one file's numbered tags; present tells an empty value from
// a missing tag.
struct FileTagValues {
  tw::String values[kFileTagCount];
  bool present[kFileTagCount] = {};

  const tw::String& value(FileTag tag) const { return values[tag]; }
  bool has(FileTag tag) const { return present[tag]; }
};

// A tag's place among the file tags: the file's number, or 0 for a tag of
// the manifest as a whole, or -1 for an unknown tag.
int32_t fileNumberOf(const tw::String& name, int32_t& kind) {
  if (name == "STUB" || name == "KIND" || name == kRuntimeTag || name == "SPLASH" ||
      resourceFieldOfTag(name) >= 0) {
    return 0;
  }
  for (int32_t tag = 0; tag < kFileTagCount; ++tag) {
    int32_t number = 0;
    if (!numberedTag(name, kFileTags[tag], number)) continue;
    kind = tag;
    return number;
  }
  return -1;
}

// One pass over the tags, in order: each file's numbered tags go to its
// slot, so that a manifest of many files costs no lookup per tag and file.
// Every tag must be known, and every numbered one must belong to a file
// (FILE_1 to FILE_n without a gap); the first fault in tag order ends it.
std::vector<FileTagValues> readFileTags(const tw::TagFile& tags, const tw::String& path) {
  // Each tag's file number, in tag order, with its name for the messages.
  std::vector<std::pair<const tw::String*, int32_t>> numbers;
  numbers.reserve(static_cast<size_t>(tags.tagCount()));
  std::vector<FileTagValues> files;
  tags.forEachTag([&](const tw::String& name, const tw::StringList& values) {
    int32_t kind = 0;
    const int32_t number = fileNumberOf(name, kind);
    numbers.emplace_back(&name, number);
    // Only the tag spelt as FILE_n (not FILE_0n) holds the file's value; a
    // number beyond the count of tags cannot end a gapless run of files.
    if (number <= 0 || number > tags.tagCount() || name != numbered(kFileTags[kind], number)) {
      return;
    }
    if (files.size() < static_cast<size_t>(number)) files.resize(static_cast<size_t>(number));
    FileTagValues& file = files[static_cast<size_t>(number - 1)];
    if (values.count() > 0) file.values[kind] = values.at(0);
    file.present[kind] = true;
  });
  int32_t count = 0;
  while (count < static_cast<int32_t>(files.size()) &&
         files[static_cast<size_t>(count)].has(kFileName)) {
    ++count;
  }
  for (const auto& [name, number] : numbers) {
    if (number < 0) manifestError(path, "unknown tag " + *name);
    if (number > count) {
      manifestError(path, *name + " belongs to no file: FILE_" +
                              tw::String(std::to_string(count + 1)) + " is missing");
    }
  }
  files.resize(static_cast<size_t>(count));
  return files;
}

tw::PackedFile readFile(const FileTagValues& tags, const tw::String& path, int32_t number) {
  tw::PackedFile file;
  file.path = pathBeside(path, tags.value(kFileName));
  if (!parseType(tags.value(kFileType), file.type)) {
    manifestError(path, numbered("TYPE_", number) + " is missing or not a file type: \"" +
                            tags.value(kFileType) + "\"");
  }
  if (!parseInt32(tags.value(kFileId), file.id)) {
    manifestError(path, numbered("ID_", number) + " is missing or not a number: \"" +
                            tags.value(kFileId) + "\"");
  }
  file.name = tags.has(kFileEntryName) ? tags.value(kFileEntryName) : baseName(file.path);
  if (tags.has(kFileCompressed)) {
    const tw::String& text = tags.value(kFileCompressed);
    const uint32_t blank = text.findFirstOf(" \t");
    const bool read =
        blank != tw::String::npos &&
        parseCompressed(text.substr(0, blank), tw::trimBlanks(text.substr(blank)), file);
    if (!read) {
      manifestError(path, numbered("COMPRESSED_", number) + " must be a file count and a size: \"" +
                              text + "\"");
    }
  }
  return file;
}

}  // namespace

bool parseCompressed(const tw::String& count, const tw::String& size, tw::PackedFile& file) {
  if (!parseUInt32(count, file.decompressedFileCount) ||
      !parseUInt32(size, file.decompressedSize)) {
    return false;
  }
  file.compressed = true;
  return true;
}

bool parseType(const tw::String& text, int32_t& type) { return tw::parseFileType(text, type); }

tw::String typeNamesHelp() {
  tw::String text;
  for (int32_t type = 0; type < tw::kFileTypeCount; ++type) {
    text += "  " + tw::String(std::to_string(type)) + "  " + tw::fileTypeShortName(type);
    text += tw::String(14 - tw::String(tw::fileTypeShortName(type)).length(), ' ');
    text += tw::String(tw::fileTypeName(type)) + "\n";
  }
  return text;
}

Manifest readManifest(const tw::String& path) {
  std::unique_ptr<tw::TagFile> tags;
  try {
    tags = std::make_unique<tw::TagFile>(path);
  } catch (const tw::LauncherException& failure) {
    inputError(failure.message());
  }
  Manifest manifest;
  if (tags->valueCount("STUB") > 0) manifest.stub = pathBeside(path, tags->value("STUB"));
  if (tags->valueCount(kRuntimeTag) > 0) {
    if (tags->value(kRuntimeTag).empty()) manifestError(path, "RUNTIME names no folder");
    manifest.runtime = pathBeside(path, tags->value(kRuntimeTag));
  }
  if (tags->valueCount("KIND") > 0) {
    uint32_t kind = 0;
    if (!parseUInt32(tags->value("KIND"), kind) || kind > 255) {
      manifestError(path, "KIND must be a number from 0 to 255: \"" + tags->value("KIND") + "\"");
    }
    manifest.kindGiven = true;
    manifest.kind = static_cast<uint8_t>(kind);
  }
  for (int field = 0; field < kResourceFieldCount; ++field) {
    const char* tag = resourceField(field).tag;
    if (tags->valueCount(tag) == 0) continue;
    tw::String value = tags->value(tag);
    if (field == kIconField || field == kAppManifestField) {
      if (value.empty()) manifestError(path, tw::String(tag) + " names no file");
      value = pathBeside(path, value);
    }
    const std::string fault = resourceValueFault(field, value);
    if (!fault.empty()) manifestError(path, tw::String(tag) + ": " + tw::String(fault));
    manifest.resources.values[field] = value;
  }
  if (tags->valueCount("SPLASH") > 0) {
    if (tags->value("SPLASH").empty()) manifestError(path, "SPLASH names no file");
    manifest.splash = pathBeside(path, tags->value("SPLASH"));
  }
  const std::vector<FileTagValues> files = readFileTags(*tags, path);
  manifest.files.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    manifest.files.push_back(readFile(files[i], path, static_cast<int32_t>(i + 1)));
  }
  return manifest;
}

}  // namespace twpack
