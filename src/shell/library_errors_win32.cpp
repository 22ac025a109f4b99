// The C++ library's error throws, for the Windows programs. The library's
// own versions throw std::length_error and its relatives, whose text member
// is the old reference-counted string; linking them in brings that whole
// string implementation and its exception classes (about 80 KiB with their
// unwind tables) into a stub that never catches these types by name. These
// throw an exception with the same text instead, which every catch-all and
// every handler of std::exception treats alike; the library's classes that
// need no such string stay as they are.
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class LibraryError : public std::exception {
 public:
  explicit LibraryError(const char* what) { std::snprintf(text_, sizeof text_, "%s", what); }
  // The library's formats use only %s, %zu and %%.
  LibraryError(const char* format, va_list arguments) {
    std::vsnprintf(text_, sizeof text_, format, arguments);
  }
  const char* what() const noexcept override { return text_; }

 private:
  char text_[256];
};

}  // namespace

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_bad_exception() { throw bad_exception(); }
void __throw_logic_error(const char* what) { throw LibraryError(what); }
void __throw_domain_error(const char* what) { throw LibraryError(what); }
void __throw_invalid_argument(const char* what) { throw LibraryError(what); }
void __throw_length_error(const char* what) { throw LibraryError(what); }
void __throw_out_of_range(const char* what) { throw LibraryError(what); }
void __throw_runtime_error(const char* what) { throw LibraryError(what); }
void __throw_range_error(const char* what) { throw LibraryError(what); }
void __throw_overflow_error(const char* what) { throw LibraryError(what); }
void __throw_underflow_error(const char* what) { throw LibraryError(what); }

void __throw_out_of_range_fmt(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  LibraryError error(format, arguments);
  va_end(arguments);
  throw error;
}

}  // namespace std
