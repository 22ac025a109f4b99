/*
 * Makes std::string and std::vector fail on purpose and compares the text of the exception that
 * arrives, then calls two of the library's throw functions directly and checks the exception type.
 */
#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

// The Windows programs link their own versions of the C++ library's error
// throws; the library's containers must still fail with its texts.
TEST(LibraryErrors, TheLibrarysChecksThrowExceptionsWithTheLibrarysTexts) {
  // The sizes 3 and 2 of these two objects appear in the expected texts, so a change here needs
  // the same change in the table.
  const std::string text = "abc";
  std::vector<int> numbers(2);
  const struct {
    const char* name;
    void (*fail)(const std::string&, std::vector<int>&);
    const char* what;
  } cases[] = {
      {"substr", [](const std::string& s, std::vector<int>&) { (void)s.substr(4); },
       "basic_string::substr: __pos (which is 4) > this->size() (which is 3)"},
      {"at", [](const std::string& s, std::vector<int>&) { (void)s.at(3); },
       "basic_string::at: __n (which is 3) >= this->size() (which is 3)"},
      {"vector at", [](const std::string&, std::vector<int>& v) { (void)v.at(7); },
       "vector::_M_range_check: __n (which is 7) >= this->size() (which is 2)"},
      {"reserve", [](const std::string&, std::vector<int>& v) { v.reserve(v.max_size() + 1); },
       "vector::reserve"},
      {"append",
       [](const std::string& s, std::vector<int>&) {
         // The shared text is const, so a copy grows. Adding max_size() characters to the three
         // already held exceeds the limit, and the length check throws before memory is requested.
         std::string grown = s;
         grown.append(grown.max_size(), 'x');
       },
       "basic_string::_M_replace_aux"},
  };
  for (const auto& c : cases) {
    // The handler names the base class because the replacement throws are unrelated to
    // std::length_error or std::out_of_range.
    try {
      c.fail(text, numbers);
      ADD_FAILURE() << c.name << ": nothing thrown";
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), c.what) << c.name;
    }
  }
}

TEST(LibraryErrors, AllocationFailuresKeepTheirTypes) {
  EXPECT_THROW(std::__throw_bad_alloc(), std::bad_alloc);
  EXPECT_THROW(std::__throw_bad_array_new_length(), std::bad_array_new_length);
}

}  // namespace
