// The out-of-line parts of Result.
#include "platform/result.h"

namespace tw::sys {

Result::~Result() = default;

Result::Result(const Result& other) = default;

Result& Result::operator=(const Result& other) = default;

Result Result::failure(uint32_t code) {
  Result result;
  result.code_ = code;
  return result;
}

Result Result::failure(uint32_t code, const String& path) {
  Result result;
  result.code_ = code;
  if (code != kErrorSuccess) result.path_ = path;
  return result;
}

}  // namespace tw::sys
