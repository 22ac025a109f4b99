/*
 * Orders names and version strings by the numbers in them, and tests reported versions against
 * bounds such as ">=11" or "<18". compareVersionNames walks two names token by token and serves
 * sorting, while readVersion turns a strict version into a list of numbers for compareVersions.
 * Numbers stay digit strings throughout, so their size is not limited by an integer type. The
 * bound functions build on readVersion: an expected value must be read to its end, a reported one
 * may have text after its version.
 */
#include "discovery/version_order.h"

#include <algorithm>

namespace tw {

namespace {

constexpr char kMinimumMark[] = ">=";
constexpr uint32_t kMinimumMarkLength = 2;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isVersionSeparator(char c) { return c == '.' || c == '_'; }

// Folds ASCII letters only; other bytes pass unchanged.
char folded(char c, bool ignoreCase) {
  return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The end of the digit run that starts at start.
uint32_t digitRunEnd(const String& text, uint32_t start) {
  uint32_t end = start;
  while (end < text.length() && isDigit(text[end])) ++end;
  return end;
}

// A digit run without its leading zeros ("0" stays "0").
String numberOf(const String& text, uint32_t start, uint32_t end) {
  while (end - start > 1 && text[start] == '0') ++start;
  return text.substr(start, end - start);
}

// Compares numbers given as digits without leading zeros: the longer is
// the greater, numbers of one length compare digit by digit.
int compareNumbers(const String& left, const String& right) {
  // Right only without leading zeros: "10" beats "9" by length, but "010" would also beat "11".
  if (left.length() != right.length()) return left.length() < right.length() ? -1 : 1;
  return left.compare(right);
}

// Bytes from 0x80 up count as letters. The cast is needed because plain char may be signed, which
// would make them negative.
bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

// The words and numbers of a name, one by one: runs of digits (without
// their leading zeros) and runs of letters (folded when case is ignored);
// everything else only separates them.
class NameTokens {
 public:
  // The name is held by reference and must outlive the tokens.
  NameTokens(const String& name, bool ignoreCase) : name_(name), ignoreCase_(ignoreCase) {}

  bool next() {
    while (at_ < name_.length() && !isDigit(name_[at_]) && !isWordCharacter(name_[at_])) ++at_;
    // At the end token_ and number_ keep their last values, so they are meaningful only after
    // next() returned true.
    if (at_ == name_.length()) return false;
    const uint32_t start = at_;
    number_ = isDigit(name_[at_]);
    if (number_) {
      at_ = digitRunEnd(name_, at_);
      token_ = numberOf(name_, start, at_);
      return true;
    }
    token_ = String();
    for (; at_ < name_.length() && isWordCharacter(name_[at_]); ++at_) {
      token_.append(folded(name_[at_], ignoreCase_));
    }
    return true;
  }

  bool isNumber() const { return number_; }
  const String& token() const { return token_; }

 private:
  const String& name_;
  bool ignoreCase_;
  uint32_t at_ = 0;
  bool number_ = false;
  String token_;
};

}  // namespace

int compareVersionNames(const String& left, const String& right, bool ignoreCase) {
  NameTokens a(left, ignoreCase);
  NameTokens b(right, ignoreCase);
  while (true) {
    // Both sides advance before either result is tested, which keeps the tokens paired. For
    // jdk-17.0.10 and jdk-17.0.9, three pairs tie and 10 against 9 decides.
    const bool moreLeft = a.next();
    const bool moreRight = b.next();
    if (!moreLeft || !moreRight) {
      if (moreLeft != moreRight) return moreLeft ? 1 : -1;
      // Breaks ties such as 007 and 7 by bytes, so that the result is 0 only for identical names
      // and the sorted order is definite.
      return left.compare(right);
    }
    if (a.isNumber() != b.isNumber()) return a.isNumber() ? 1 : -1;
    const int order =
        a.isNumber() ? compareNumbers(a.token(), b.token()) : a.token().compare(b.token());
    if (order != 0) return order < 0 ? -1 : 1;
  }
}

void sortNewestFirst(std::vector<String>& names, bool ignoreCase) {
  std::sort(names.begin(), names.end(), [ignoreCase](const String& a, const String& b) {
    // Must stay a strict comparison: std::sort requires that equal elements are not ordered before
    // each other.
    return compareVersionNames(a, b, ignoreCase) > 0;
  });
}

bool readVersion(const String& text, std::vector<String>& numbers, uint32_t& consumed) {
  numbers.clear();
  consumed = 0;
  // The first character must be a digit, and the loop goes on only when a digit follows the
  // separator, so no number is empty.
  if (text.empty() || !isDigit(text[0])) return false;
  uint32_t at = 0;
  while (true) {
    const uint32_t end = digitRunEnd(text, at);
    numbers.push_back(numberOf(text, at, end));
    at = end;
    // A separator belongs to the version only when a number follows it.
    if (at + 1 >= text.length() || !isVersionSeparator(text[at]) || !isDigit(text[at + 1])) break;
    ++at;
  }
  consumed = at;
  // 1.8.0 becomes 8, 0, while a lone 1 stays 1. consumed still counts the dropped part, since
  // callers compare it with the text length.
  if (numbers.size() > 1 && numbers[0] == "1") numbers.erase(numbers.begin());
  return true;
}

int compareVersions(const std::vector<String>& left, const std::vector<String>& right) {
  const size_t count = std::max(left.size(), right.size());
  const String zero("0");
  for (size_t i = 0; i < count; ++i) {
    // The shorter list is padded with zeros: 17 against 17.0.2 ties twice, then 0 is less than 2.
    const int order =
        compareNumbers(i < left.size() ? left[i] : zero, i < right.size() ? right[i] : zero);
    if (order != 0) return order;
  }
  return 0;
}

bool isMinimumVersion(const String& expected) {
  return expected.length() >= kMinimumMarkLength &&
         expected.compare(0, kMinimumMarkLength, kMinimumMark) == 0;
}

bool readMinimumVersion(const String& expected, std::vector<String>& minimum) {
  if (!isMinimumVersion(expected)) return false;
  uint32_t start = expected.findFirstNotOf(" \t", kMinimumMarkLength);
  if (start == String::npos) return false;
  const String version = expected.substr(start);
  uint32_t consumed = 0;
  // Rejects trailing text: for "11..." only 2 of 5 characters are consumed.
  return readVersion(version, minimum, consumed) && consumed == version.length();
}

bool isAtLeast(const String& reported, const std::vector<String>& minimum) {
  std::vector<String> version;
  uint32_t consumed = 0;
  // consumed is deliberately not tested, so "21-ea" counts as 21.
  return readVersion(reported, version, consumed) && compareVersions(version, minimum) >= 0;
}

VersionBound versionBoundOf(const String& expected) {
  if (isMinimumVersion(expected)) return VersionBound::kAtLeast;
  // Has to precede the test for a lone "<": "<=17" would otherwise leave "=17" as the version,
  // which cannot be read.
  if (expected.length() >= 2 && expected[0] == '<' && expected[1] == '=') {
    return VersionBound::kAtMost;
  }
  if (!expected.empty() && expected[0] == '<') return VersionBound::kBelow;
  return VersionBound::kNone;
}

// bound is set even when the result is false; version is usable only on true.
bool readVersionBound(const String& expected, VersionBound& bound, std::vector<String>& version) {
  bound = versionBoundOf(expected);
  if (bound == VersionBound::kNone) return false;
  const uint32_t markLength = bound == VersionBound::kBelow ? 1 : 2;
  const uint32_t start = expected.findFirstNotOf(" \t", markLength);
  if (start == String::npos) return false;
  const String text = expected.substr(start);
  uint32_t consumed = 0;
  return readVersion(text, version, consumed) && consumed == text.length();
}

bool meetsVersionBound(const String& reported, VersionBound bound,
                       const std::vector<String>& version) {
  std::vector<String> read;
  uint32_t consumed = 0;
  // A reported value without a leading digit fails whatever the bound, so "null" is not below 11.
  if (!readVersion(reported, read, consumed)) return false;
  // Positive when the reported version is the newer one.
  const int order = compareVersions(read, version);
  switch (bound) {
    case VersionBound::kAtLeast:
      return order >= 0;
    case VersionBound::kAtMost:
      return order <= 0;
    case VersionBound::kBelow:
      return order < 0;
    case VersionBound::kNone:
      break;
  }
  return false;
}

}  // namespace tw
