// The launcher's byte string.
//
// One byte is one character (the system's ANSI code page); positions and
// counts are unsigned 32-bit, npos means "not found" or "up to the end".
// A position beyond the length throws RangeException; a result longer than
// maxLength throws LengthException before anything changes.
#ifndef TW_BASE_STRING_H_
#define TW_BASE_STRING_H_

#include <cstdint>
#include <exception>
#include <string>

namespace tw {

// Thrown when a position argument lies beyond the end of its string.
class RangeException : public std::exception {
 public:
  const char* what() const noexcept override { return "string index out of range"; }
};

// Thrown when a string would grow beyond String::maxLength.
class LengthException : public std::exception {
 public:
  const char* what() const noexcept override { return "string too long"; }
};

class String {
 public:
  static constexpr uint32_t npos = 0xFFFFFFFFu;
  static constexpr uint32_t maxLength = npos - 2;

  String() = default;
  String(const char* text);  // NOLINT: implicit, as texts are passed everywhere
  String(const char* bytes, uint32_t count);
  String(const String& other, uint32_t position, uint32_t count = npos);
  String(uint32_t count, char byte);
  explicit String(std::string text);

  String(const String&) = default;
  String(String&&) noexcept = default;
  String& operator=(const String&) = default;
  String& operator=(String&&) noexcept = default;
  String& operator=(const char* text) { return assign(text); }

  uint32_t length() const { return static_cast<uint32_t>(text_.size()); }
  bool empty() const { return text_.empty(); }
  const char* cStr() const { return text_.c_str(); }
  const std::string& str() const { return text_; }

  String& assign(const String& other);
  String& assign(const char* text);
  String& assign(const char* bytes, uint32_t count);
  String& assign(const String& other, uint32_t position, uint32_t count);
  String& assign(uint32_t count, char byte);

  String& append(const String& other);
  String& append(const char* text);
  String& append(const char* bytes, uint32_t count);
  String& append(const String& other, uint32_t position, uint32_t count);
  String& append(uint32_t count, char byte);
  String& append(char byte);

  String& insert(uint32_t position, const char* text);
  String& insert(uint32_t position, const char* bytes, uint32_t count);
  String& insert(uint32_t position, const String& other);

  String& erase(uint32_t position, uint32_t count = npos);
  String& replace(uint32_t position, uint32_t count, const String& other);
  String& replace(uint32_t position, uint32_t count, const String& other,
                  uint32_t position2, uint32_t count2);
  String substr(uint32_t position, uint32_t count = npos) const;

  // The byte at position; position < length.
  char at(uint32_t position) const;
  // The byte at position, or the terminating zero at position = length.
  char operator[](uint32_t position) const;
  // Writable access; position < length.
  char& operator[](uint32_t position);

  uint32_t find(const String& text, uint32_t from = 0) const;
  uint32_t find(const char* text, uint32_t from = 0) const;
  uint32_t find(const char* bytes, uint32_t from, uint32_t count) const;
  uint32_t find(char byte, uint32_t from = 0) const;

  uint32_t rfind(const String& text, uint32_t from = npos) const;
  uint32_t rfind(const char* text, uint32_t from = npos) const;
  uint32_t rfind(const char* bytes, uint32_t from, uint32_t count) const;
  uint32_t rfind(char byte, uint32_t from = npos) const;

  uint32_t findFirstOf(const char* set, uint32_t from = 0) const;
  uint32_t findFirstOf(const char* set, uint32_t from, uint32_t count) const;
  uint32_t findLastOf(const char* set, uint32_t from = npos) const;
  uint32_t findLastOf(const char* set, uint32_t from, uint32_t count) const;
  uint32_t findFirstNotOf(const char* set, uint32_t from = 0) const;
  uint32_t findFirstNotOf(const char* set, uint32_t from, uint32_t count) const;
  uint32_t findLastNotOf(const char* set, uint32_t from = npos) const;
  uint32_t findLastNotOf(const char* set, uint32_t from, uint32_t count) const;

  // -1, 0 or 1; bytes compare as unsigned values, a proper prefix is smaller.
  int compare(const String& other) const;
  int compare(const char* text) const;
  int compare(uint32_t position, uint32_t count, const String& other) const;
  int compare(uint32_t position, uint32_t count, const String& other,
              uint32_t position2, uint32_t count2) const;
  int compare(uint32_t position, uint32_t count, const char* bytes,
              uint32_t count2) const;

  bool operator==(const String& other) const { return text_ == other.text_; }
  bool operator==(const char* text) const { return compare(text) == 0; }
  bool operator<(const String& other) const { return compare(other) < 0; }

  String& operator+=(const String& other) { return append(other); }
  String& operator+=(const char* text) { return append(text); }
  String& operator+=(char byte) { return append(byte); }

 private:
  void checkPosition(uint32_t position) const;
  void checkGrowth(uint32_t added) const;

  std::string text_;
};

String operator+(const String& left, const String& right);
String operator+(const String& left, const char* right);
String operator+(const char* left, const String& right);

}  // namespace tw

#endif  // TW_BASE_STRING_H_
