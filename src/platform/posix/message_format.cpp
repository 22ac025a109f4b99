// The message formatter of the POSIX build: the subset of the Windows
// message syntax that string-table texts use, with the same results.
//   %1 ... %99      insert n; "!s!" (or any printf string format) may follow
//   %0              ends the output here
//   %n %t %r %b     line break, tab, carriage return, space
//   %% %. %! %<other>  the character itself
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/system.h"

namespace tw::sys {

namespace {

// Applies an insert's printf format, such as "s" or "-10s", to its text.
bool appendInsert(String& out, const char* text, const String& spec) {
  if (spec.empty() || spec == "s") {
    out.append(text ? text : "");
    return true;
  }
  if (spec[spec.length() - 1] != 's' || spec.findFirstNotOf("-0123456789s") != String::npos) {
    return false;  // only string inserts are meaningful here
  }
  String format = String("%") + spec;
  int needed = std::snprintf(nullptr, 0, format.cStr(), text ? text : "");
  if (needed < 0) return false;
  std::vector<char> buffer(static_cast<size_t>(needed) + 1);
  std::snprintf(buffer.data(), buffer.size(), format.cStr(), text ? text : "");
  out.append(buffer.data(), static_cast<uint32_t>(needed));
  return true;
}

}  // namespace

Result formatMessage(const char* format, std::initializer_list<const char*> inserts,
                     String& result) {
  std::vector<const char*> values(inserts);
  String out;
  const char* p = format ? format : "";
  while (*p) {
    if (*p != '%') {
      out.append(*p++);
      continue;
    }
    ++p;
    if (*p == '\0') break;
    if (*p >= '1' && *p <= '9') {
      size_t index = static_cast<size_t>(*p++ - '0');
      if (*p >= '0' && *p <= '9') index = index * 10 + static_cast<size_t>(*p++ - '0');
      String spec;
      if (*p == '!') {
        const char* end = std::strchr(p + 1, '!');
        if (!end) return Result::failure(kErrorInvalidParameter);
        spec.assign(p + 1, static_cast<uint32_t>(end - p - 1));
        p = end + 1;
      }
      // An insert the caller did not give reads as empty text, as on Windows.
      const char* value = index <= values.size() ? values[index - 1] : "";
      if (!appendInsert(out, value, spec)) return Result::failure(kErrorInvalidParameter);
      continue;
    }
    char escape = *p++;
    if (escape == '0') break;
    switch (escape) {
      case 'n':
        out.append('\n');
        break;
      case 't':
        out.append('\t');
        break;
      case 'r':
        out.append('\r');
        break;
      case 'b':
        out.append(' ');
        break;
      default:
        out.append(escape);
        break;
    }
  }
  if (out.empty()) {
    // The Windows formatter fails on an empty result; the caller reports it.
    return Result::failure(15100);  // ERROR_MUI_FILE_NOT_FOUND stands in for "no text"
  }
  result = out;
  return Result();
}

}  // namespace tw::sys
