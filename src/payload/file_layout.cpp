#include "payload/file_layout.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "base/exceptions.h"
#include "payload/certificate_table.h"

namespace tw {

namespace {

struct TypeNames {
  const char* name;
  const char* shortName;
};

const TypeNames kTypeNames[kFileTypeCount] = {
    {"InstructionsFile", "instructions"},  {"JvmDescriptorFile", "jvm"},
    {"LaunchScriptFile", "launch"},        {"ClasspathArchive", "classpath"},
    {"JvmInstaller", "installer"},         {"VerifierArchive", "verifier"},
    {"ApplicationArchive", "application"}, {"EmbeddedLauncher", "launcher"},
    {"SplashImage", "splash"},             {"RuntimeArchive", "runtime"},
};

bool equalsIgnoringCase(const String& text, const char* name) {
  const std::string& bytes = text.str();
  uint32_t i = 0;
  for (; name[i] != '\0'; ++i) {
    if (i >= bytes.size()) return false;
    if (std::tolower(static_cast<unsigned char>(bytes[i])) !=
        std::tolower(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  return i == bytes.size();
}

uint32_t readBigEndian(ByteReader& reader, int byteCount, const char* message) {
  uint32_t value = 0;
  for (int i = 0; i < byteCount; ++i) {
    const int byte = reader.next();
    if (byte == ByteReader::kEnd) throw LauncherException(message);
    value = (value << 8) | static_cast<uint32_t>(byte);
  }
  return value;
}

void writeBigEndian(String& bytes, uint32_t value, int byteCount) {
  for (int shift = (byteCount - 1) * 8; shift >= 0; shift -= 8) {
    bytes.append(static_cast<char>((value >> shift) & 0xFF));
  }
}

}  // namespace

bool isTagFileType(int32_t type) {
  return type == kInstructionsFile || type == kJvmDescriptorFile || type == kLaunchScriptFile;
}

const char* fileTypeName(int32_t type) {
  return type >= 0 && type < kFileTypeCount ? kTypeNames[type].name : "?";
}

const char* fileTypeShortName(int32_t type) {
  return type >= 0 && type < kFileTypeCount ? kTypeNames[type].shortName : "?";
}

bool parseFileType(const String& text, int32_t& type) {
  if (text.length() == 1 && text[0] >= '0' && text[0] < '0' + kFileTypeCount) {
    type = text[0] - '0';
    return true;
  }
  for (int32_t i = 0; i < kFileTypeCount; ++i) {
    if (equalsIgnoringCase(text, kTypeNames[i].name) ||
        equalsIgnoringCase(text, kTypeNames[i].shortName)) {
      type = i;
      return true;
    }
  }
  return false;
}

uint32_t readUInt32BE(ByteReader& reader, const char* message) {
  return readBigEndian(reader, 4, message);
}

uint16_t readUInt16BE(ByteReader& reader, const char* message) {
  return static_cast<uint16_t>(readBigEndian(reader, 2, message));
}

void writeUInt32BE(String& bytes, uint32_t value) { writeBigEndian(bytes, value, 4); }

void writeUInt16BE(String& bytes, uint16_t value) { writeBigEndian(bytes, value, 2); }

int32_t launcherKind(const char* path) {
  int32_t kind = -1;
  FileReader reader;
  if (reader.open(String(path)).ok()) {
    const uint64_t end = payloadEnd(reader, reader.size());
    if (end >= kTrailerSize + kKindByteSize && reader.seek(end - kTrailerSize - kKindByteSize)) {
      kind = reader.next();
    }
  }
  return kind;
}

int32_t ownLauncherKind(RunContext& context) {
  if (context.launcherKind == RunContext::kKindUnread) {
    context.launcherKind = launcherKind(context.settings.launcherPath.cStr());
  }
  return context.launcherKind;
}

}  // namespace tw
