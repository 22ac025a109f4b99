#include "manifest.h"

#include <memory>
#include <string>

#include "command_line.h"
#include "base/exceptions.h"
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

// Every tag must be known, and every numbered one must belong to a file.
void checkTags(const tw::TagFile& tags, const tw::String& path, int32_t fileCount) {
  const tw::StringList names = tags.tagNames();
  for (int32_t i = 0; i < names.count(); ++i) {
    const tw::String& name = names.at(i);
    if (name == "STUB" || name == "KIND" || name == kRuntimeTag || resourceFieldOfTag(name) >= 0) {
      continue;
    }
    bool known = false;
    for (const char* prefix : kFileTags) {
      int32_t number = 0;
      if (!numberedTag(name, prefix, number)) continue;
      if (number > fileCount) {
        manifestError(path, name + " belongs to no file: FILE_" +
                                tw::String(std::to_string(fileCount + 1)) + " is missing");
      }
      known = true;
    }
    if (!known) manifestError(path, "unknown tag " + name);
  }
}

tw::PackedFile readFile(const tw::TagFile& tags, const tw::String& path, int32_t number) {
  tw::PackedFile file;
  file.path = pathBeside(path, tags.value(numbered("FILE_", number)));
  const tw::String typeTag = numbered("TYPE_", number);
  if (!parseType(tags.value(typeTag), file.type)) {
    manifestError(path, typeTag + " is missing or not a file type: \"" + tags.value(typeTag) + "\"");
  }
  const tw::String idTag = numbered("ID_", number);
  if (!parseInt32(tags.value(idTag), file.id)) {
    manifestError(path, idTag + " is missing or not a number: \"" + tags.value(idTag) + "\"");
  }
  const tw::String nameTag = numbered("NAME_", number);
  file.name = tags.valueCount(nameTag) > 0 ? tags.value(nameTag) : baseName(file.path);
  const tw::String compressedTag = numbered("COMPRESSED_", number);
  if (tags.valueCount(compressedTag) > 0) {
    const tw::String text = tags.value(compressedTag);
    const uint32_t blank = text.findFirstOf(" \t");
    const bool read = blank != tw::String::npos &&
                      parseCompressed(text.substr(0, blank),
                                      tw::trimBlanks(text.substr(blank)), file);
    if (!read) {
      manifestError(path, compressedTag + " must be a file count and a size: \"" + text + "\"");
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
  int32_t count = 0;
  while (tags->valueCount(numbered("FILE_", count + 1)) > 0) ++count;
  checkTags(*tags, path, count);
  for (int32_t number = 1; number <= count; ++number) {
    manifest.files.push_back(readFile(*tags, path, number));
  }
  return manifest;
}

}  // namespace twpack
