#include "launch/sibling_files.h"

#include <string>

#include "core/run_settings.h"
#include "platform/system.h"
#include "tags/tag_text.h"

namespace tw {

String siblingFile(const RunSettings& settings, const String& extension) {
  const String path = settings.originalLauncherFile();
  const uint32_t separator = path.findLastOf("/\\");
  if (separator == String::npos) return path + extension;
  const uint32_t dot = path.rfind('.');
  if (dot != String::npos && dot > separator) return path.substr(0, dot) + extension;
  return path + extension;
}

bool readTrimmedLines(const String& path, StringList& lines) {
  sys::File file;
  if (!file.openForReading(path).ok()) return false;
  std::string line;
  char buffer[4096];
  uint32_t count = 0;
  // A read that fails ends the lines there, as the end of the file would.
  while (file.read(buffer, sizeof buffer, count).ok() && count > 0) {
    for (uint32_t i = 0; i < count; ++i) {
      if (buffer[i] == '\n') {
        lines.append(trimBlanks(String(std::move(line))));
        line.clear();
      } else if (buffer[i] != '\r') {
        line += buffer[i];
      }
    }
  }
  if (!line.empty()) lines.append(trimBlanks(String(std::move(line))));
  return true;
}

}  // namespace tw
