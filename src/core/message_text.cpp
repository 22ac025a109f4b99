#include "core/message_text.h"

#include <cstring>

#include "base/exceptions.h"
#include "base/numbers.h"

namespace tw {

sys::ModuleHandle moduleHandle() { return sys::ownModule(); }

MessageText::MessageText(sys::ModuleHandle module)
    : buffer_(kInitialCapacity, '\0'), module_(module) {}

int32_t MessageText::loadString(uint32_t id) {
  for (;;) {
    int copied = sys::loadString(module_, id, buffer_.data(), capacity());
    if (copied <= 0) {
      buffer_[0] = '\0';
      return 0;
    }
    if (capacity() - copied >= 2) return copied;
    // The text may have been cut: try again with a larger buffer.
    buffer_.assign(buffer_.size() + kGrowthStep, '\0');
  }
}

void MessageText::setText(const String& text) {
  size_t needed = static_cast<size_t>(text.length()) + 1;
  if (buffer_.size() < needed) buffer_.assign(needed, '\0');
  std::memcpy(buffer_.data(), text.cStr(), needed);
}

void MessageText::formatSystemError(uint32_t code) {
  String text;
  if (!sys::systemErrorText(code, text).ok()) {
    text = "System error " + decimal(code) + ".\n";
  }
  setText(text);
}

void formatString(MessageText& target, uint32_t id, std::initializer_list<const char*> inserts) {
  MessageText format(target.module());
  format.loadString(id);
  String result;
  const sys::Result formatted = sys::formatMessage(format.text(), inserts, result);
  if (!formatted.ok()) {
    throw LauncherException("Format message failed. Err = " + decimal(formatted.code()));
  }
  target.setText(result);
}

String loadText(uint32_t id) {
  MessageText text(moduleHandle());
  text.loadString(id);
  return text.str();
}

String formatText(uint32_t id, std::initializer_list<const char*> inserts) {
  MessageText text(moduleHandle());
  formatString(text, id, inserts);
  return text.str();
}

String systemErrorText(uint32_t code) {
  MessageText text(moduleHandle());
  text.formatSystemError(code);
  return text.str();
}

}  // namespace tw
