// File kinds of the Win32 backend: the attributes, and the size of a file
// opened for reading.
#include "platform/file_kind.h"

#include "platform/system.h"
#include "platform/win32/errors.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

Result fileFacts(const String& path, FileFacts& facts) {
  const DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastFailure(path);
  facts = FileFacts();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    facts.kind = FileKind::kLink;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    facts.kind = FileKind::kFolder;
  } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
    facts.kind = FileKind::kOther;
  } else {
    File file;
    Result opened = file.openForReading(path);
    if (!opened.ok()) return opened;
    Result sized = file.size(facts.size);
    if (!sized.ok()) return sized;
    facts.kind = FileKind::kFile;
    facts.executable = true;
  }
  return Result();
}

}  // namespace tw::sys
