/*
 * Keeps the bytes in a std::string and puts 32-bit positions, range checks and a length limit in
 * front of it. Where a change can fail, positions and the resulting length are checked before
 * text_ is touched, so a failed check leaves the string as it was. Searches do not throw for a
 * start beyond the end; they only translate npos on the way in and out. Pointer texts without a
 * count are measured by safeLength, which takes null as empty.
 */
#include "base/string.h"

#include <cstring>
#include <utility>

namespace tw {

namespace {

// With a 64-bit size_t the two npos values differ, so the special value has to be mapped; an
// ordinary position passes unchanged.
constexpr size_t toStd(uint32_t position) {
  return position == String::npos ? std::string::npos : position;
}

// The cast loses nothing: a found position is at most the length, which stays below String::npos.
constexpr uint32_t fromStd(size_t position) {
  return position == std::string::npos ? String::npos : static_cast<uint32_t>(position);
}

// std::string::compare promises only the sign of its answer, while String::compare answers exactly
// -1, 0 or 1.
int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

uint32_t safeLength(const char* text) {
  return text ? static_cast<uint32_t>(std::strlen(text)) : 0;
}

// Cuts a count that reaches past the end of a string of the given length.
uint32_t clampCount(uint32_t length, uint32_t position, uint32_t count) {
  // Needs position <= length, or the subtraction wraps; callers run checkPosition first. With
  // length 6, position 2 and count npos, 4 bytes are left. Comparing with the remainder avoids
  // position + count, which could overflow.
  uint32_t available = length - position;
  return count > available ? available : count;
}

}  // namespace

String::String(const char* text) { assign(text); }

String::String(const char* bytes, uint32_t count) { assign(bytes, count); }

String::String(const String& other, uint32_t position, uint32_t count) {
  assign(other, position, count);
}

String::String(uint32_t count, char byte) { assign(count, byte); }

String::String(std::string text) : text_(std::move(text)) {
  if (text_.size() > maxLength) throw LengthException();
}

void String::checkPosition(uint32_t position) const {
  // A position equal to the length passes, as it names the empty rest of the string.
  if (position > length()) throw RangeException();
}

void String::checkGrowth(uint32_t added) const {
  // Subtracts instead of adding, since the sum can wrap: for length 3 and added = maxLength it
  // would come to 0 in 32 bits. The length never exceeds maxLength, so the difference itself
  // cannot wrap.
  if (added > maxLength - length()) throw LengthException();
}

String& String::assign(const String& other) {
  if (this != &other) text_ = other.text_;
  return *this;
}

String& String::assign(const char* text) { return assign(text, safeLength(text)); }

String& String::assign(const char* bytes, uint32_t count) {
  if (count > maxLength) throw LengthException();
  // A null pointer gives an empty string whatever the count says.
  if (!bytes || count == 0) {
    text_.clear();
  } else {
    text_.assign(bytes, count);
  }
  return *this;
}

String& String::assign(const String& other, uint32_t position, uint32_t count) {
  other.checkPosition(position);
  // The piece is copied out before text_ changes, so other may be this very string.
  std::string part = other.text_.substr(position, clampCount(other.length(), position, count));
  text_ = std::move(part);
  return *this;
}

String& String::assign(uint32_t count, char byte) {
  if (count > maxLength) throw LengthException();
  text_.assign(count, byte);
  return *this;
}

String& String::append(const String& other) {
  checkGrowth(other.length());
  text_.append(other.text_);
  return *this;
}

String& String::append(const char* text) { return append(text, safeLength(text)); }

String& String::append(const char* bytes, uint32_t count) {
  if (!bytes || count == 0) return *this;
  checkGrowth(count);
  text_.append(bytes, count);
  return *this;
}

String& String::append(const String& other, uint32_t position, uint32_t count) {
  other.checkPosition(position);
  uint32_t taken = clampCount(other.length(), position, count);
  // Only the bytes really taken count against the limit, so npos is a valid count here.
  checkGrowth(taken);
  text_.append(other.text_, position, taken);
  return *this;
}

String& String::append(uint32_t count, char byte) {
  checkGrowth(count);
  text_.append(count, byte);
  return *this;
}

String& String::append(char byte) {
  checkGrowth(1);
  text_.push_back(byte);
  return *this;
}

String& String::insert(uint32_t position, const char* text) {
  return insert(position, text, safeLength(text));
}

String& String::insert(uint32_t position, const char* bytes, uint32_t count) {
  // Checked ahead of the empty case, so a bad position throws even when there is nothing to
  // insert.
  checkPosition(position);
  if (!bytes || count == 0) return *this;
  checkGrowth(count);
  text_.insert(position, bytes, count);
  return *this;
}

String& String::insert(uint32_t position, const String& other) {
  String copy(other);  // the text may be this string itself
  return insert(position, copy.cStr(), copy.length());
}

String& String::erase(uint32_t position, uint32_t count) {
  checkPosition(position);
  text_.erase(position, clampCount(length(), position, count));
  return *this;
}

String& String::replace(uint32_t position, uint32_t count, const String& other) {
  return replace(position, count, other, 0, npos);
}

String& String::replace(uint32_t position, uint32_t count, const String& other,
                        uint32_t position2, uint32_t count2) {
  checkPosition(position);
  other.checkPosition(position2);
  uint32_t removed = clampCount(length(), position, count);
  uint32_t inserted = clampCount(other.length(), position2, count2);
  // Only net growth can break the limit. Without the condition, putting 3 bytes in place of 5
  // would wrap the difference to a huge number and throw.
  if (inserted > removed) checkGrowth(inserted - removed);
  // A separate copy, so that other may be the string being changed.
  std::string part = other.text_.substr(position2, inserted);
  text_.replace(position, removed, part);
  return *this;
}

String String::substr(uint32_t position, uint32_t count) const {
  return String(*this, position, count);
}

char String::at(uint32_t position) const {
  // Stricter than checkPosition: the position equal to the length has no byte of its own and
  // throws as well.
  if (position >= length()) throw RangeException();
  return text_[position];
}

// Gives zero for positions beyond the length too, and never throws. A String that is not const
// picks the writable overload below instead, even for reading.
char String::operator[](uint32_t position) const {
  return position < length() ? text_[position] : '\0';
}

char& String::operator[](uint32_t position) {
  if (position >= length()) throw RangeException();
  return text_[position];
}

uint32_t String::find(const String& text, uint32_t from) const {
  return fromStd(text_.find(text.text_, toStd(from)));
}

// A null text is searched for as an empty one, which is found at from itself as long as from is
// within the length.
uint32_t String::find(const char* text, uint32_t from) const {
  return find(text, from, safeLength(text));
}

uint32_t String::find(const char* bytes, uint32_t from, uint32_t count) const {
  if (!bytes) bytes = "";
  return fromStd(text_.find(bytes, toStd(from), count));
}

uint32_t String::find(char byte, uint32_t from) const {
  return fromStd(text_.find(byte, toStd(from)));
}

uint32_t String::rfind(const String& text, uint32_t from) const {
  return fromStd(text_.rfind(text.text_, toStd(from)));
}

uint32_t String::rfind(const char* text, uint32_t from) const {
  return rfind(text, from, safeLength(text));
}

uint32_t String::rfind(const char* bytes, uint32_t from, uint32_t count) const {
  if (!bytes) bytes = "";
  return fromStd(text_.rfind(bytes, toStd(from), count));
}

uint32_t String::rfind(char byte, uint32_t from) const {
  return fromStd(text_.rfind(byte, toStd(from)));
}

uint32_t String::findFirstOf(const char* set, uint32_t from) const {
  return findFirstOf(set, from, safeLength(set));
}

uint32_t String::findFirstOf(const char* set, uint32_t from, uint32_t count) const {
  // An empty set has no byte that could match, so the answer is npos without a search.
  if (!set || count == 0) return npos;
  return fromStd(text_.find_first_of(set, toStd(from), count));
}

uint32_t String::findLastOf(const char* set, uint32_t from) const {
  return findLastOf(set, from, safeLength(set));
}

uint32_t String::findLastOf(const char* set, uint32_t from, uint32_t count) const {
  if (!set || count == 0) return npos;
  return fromStd(text_.find_last_of(set, toStd(from), count));
}

uint32_t String::findFirstNotOf(const char* set, uint32_t from) const {
  return findFirstNotOf(set, from, safeLength(set));
}

// Here an empty set excludes nothing, so the byte at from already qualifies: in "ab" the answer is
// 0, where findFirstOf gives npos.
uint32_t String::findFirstNotOf(const char* set, uint32_t from, uint32_t count) const {
  if (!set) set = "";
  return fromStd(text_.find_first_not_of(set, toStd(from), count));
}

uint32_t String::findLastNotOf(const char* set, uint32_t from) const {
  return findLastNotOf(set, from, safeLength(set));
}

uint32_t String::findLastNotOf(const char* set, uint32_t from, uint32_t count) const {
  if (!set) set = "";
  return fromStd(text_.find_last_not_of(set, toStd(from), count));
}

int String::compare(const String& other) const { return sign(text_.compare(other.text_)); }

int String::compare(const char* text) const {
  // Passes the length explicitly so that null can stand for the empty text. All of text_ takes
  // part, including bytes after an embedded zero.
  return sign(text_.compare(0, text_.size(), text ? text : "", safeLength(text)));
}

int String::compare(uint32_t position, uint32_t count, const String& other) const {
  checkPosition(position);
  return sign(text_.compare(position, clampCount(length(), position, count), other.text_));
}

int String::compare(uint32_t position, uint32_t count, const String& other,
                    uint32_t position2, uint32_t count2) const {
  checkPosition(position);
  other.checkPosition(position2);
  return sign(text_.compare(position, clampCount(length(), position, count), other.text_,
                            position2, clampCount(other.length(), position2, count2)));
}

int String::compare(uint32_t position, uint32_t count, const char* bytes,
                    uint32_t count2) const {
  checkPosition(position);
  // Unlike the String overloads, count2 is not cut to fit, as the length behind a bare pointer is
  // unknown; the caller must supply that many readable bytes.
  if (!bytes) bytes = "", count2 = 0;
  return sign(text_.compare(position, clampCount(length(), position, count), bytes, count2));
}

String operator+(const String& left, const String& right) {
  // Works on a copy, so the operands stay unchanged and append does the length check.
  String result(left);
  return result.append(right);
}

String operator+(const String& left, const char* right) {
  String result(left);
  return result.append(right);
}

String operator+(const char* left, const String& right) {
  String result(left);
  return result.append(right);
}

}  // namespace tw
