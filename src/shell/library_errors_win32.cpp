// The C++ library's error throws, for the Windows programs. The library's
// own versions throw std::length_error and its relatives, whose text member
// is the old reference-counted string; linking them in brings that whole
// string implementation and its exception classes (about 80 KiB with their
// unwind tables) into a stub that never catches these types by name. These
// throw an exception with the same text instead, which every catch-all and
// every handler of std::exception treats alike; the library's classes that
// need no such string stay as they are.
#include <cstdarg>
#include <cstddef>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class LibraryError : public std::exception {
 public:
  explicit LibraryError(const char* what) { append(what); }
  // The library's formats use only %s, %zu and %%, as its own formatter
  // does; this one writes them without the C library's printf, whose
  // floating-point support would come along.
  LibraryError(const char* format, va_list arguments) {
    while (*format != '\0') {
      if (format[0] == '%' && format[1] == 's') {
        append(va_arg(arguments, const char*));
        format += 2;
      } else if (format[0] == '%' && format[1] == 'z' && format[2] == 'u') {
        appendNumber(va_arg(arguments, size_t));
        format += 3;
      } else if (format[0] == '%' && format[1] == '%') {
        put('%');
        format += 2;
      } else {
        put(*format++);
      }
    }
  }
  const char* what() const noexcept override { return text_; }

 private:
  // Cut at the buffer's end, as snprintf would.
  void put(char c) {
    if (length_ + 1 < sizeof text_) text_[length_++] = c;
  }
  void append(const char* text) {
    while (*text != '\0') put(*text++);
  }
  void appendNumber(size_t number) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    while (count > 0) put(digits[--count]);
  }

  char text_[256] = {};
  size_t length_ = 0;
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
