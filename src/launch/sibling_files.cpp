#include "launch/sibling_files.h"

#include <cstdio>

#include "core/run_settings.h"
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
  std::FILE* file = std::fopen(path.cStr(), "rb");
  if (!file) return false;
  std::string line;
  char buffer[4096];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    for (size_t i = 0; i < count; ++i) {
      if (buffer[i] == '\n') {
        lines.append(trimBlanks(String(std::move(line))));
        line.clear();
      } else if (buffer[i] != '\r') {
        line += buffer[i];
      }
    }
  }
  std::fclose(file);
  if (!line.empty()) lines.append(trimBlanks(String(std::move(line))));
  return true;
}

}  // namespace tw
