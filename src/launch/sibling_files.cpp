#include "launch/sibling_files.h"

#include <string>

#include "base/utf8.h"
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
  std::string content;
  char buffer[4096];
  uint32_t count = 0;
  // A read that fails ends the lines there, as the end of the file would.
  while (file.read(buffer, sizeof buffer, count).ok() && count > 0) content.append(buffer, count);
  const bool utf8 = isValidUtf8(content);
  std::string line;
  const auto addLine = [&] {
    lines.append(sys::textFromFile(trimBlanks(String(std::move(line))), utf8));
    line.clear();
  };
  for (char c : content) {
    if (c == '\n') {
      addLine();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) addLine();
  return true;
}

}  // namespace tw
