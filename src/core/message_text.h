// Text for the user: string-table entries by id with their inserts filled
// in, and the system's texts for error codes.
#ifndef TW_CORE_MESSAGE_TEXT_H_
#define TW_CORE_MESSAGE_TEXT_H_

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/string.h"
#include "platform/system.h"

namespace tw {

// The module whose string table the launcher's texts come from: its own
// program image.
sys::ModuleHandle moduleHandle();

class MessageText {
 public:
  static constexpr int32_t kInitialCapacity = 64;
  static constexpr int32_t kGrowthStep = 64;

  explicit MessageText(sys::ModuleHandle module);

  // Loads string-table entry id, growing the buffer until the text fits.
  // A missing entry gives an empty text. Returns the length.
  int32_t loadString(uint32_t id);

  // Replaces the text with the system's message for an error code.
  void formatSystemError(uint32_t code);

  // Replaces the text (used by formatString).
  void setText(const String& text);

  const char* text() const { return buffer_.data(); }
  String str() const { return String(buffer_.data()); }
  int32_t capacity() const { return static_cast<int32_t>(buffer_.size()); }
  sys::ModuleHandle module() const { return module_; }

 private:
  std::vector<char> buffer_;
  sys::ModuleHandle module_;
};

// Loads entry id from the target's module and fills in its inserts
// ("%1!s!", "%2!s!", ...); the result replaces the target's text. Throws
// LauncherException "Format message failed. Err = <code>" when the system
// cannot format the text or the result is empty.
void formatString(MessageText& target, uint32_t id,
                  std::initializer_list<const char*> inserts = {});

// Conveniences on the launcher's own module.
String loadText(uint32_t id);
String formatText(uint32_t id, std::initializer_list<const char*> inserts = {});
String systemErrorText(uint32_t code);

}  // namespace tw

#endif  // TW_CORE_MESSAGE_TEXT_H_
